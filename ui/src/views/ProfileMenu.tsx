// The new-tab group's drop-down: one entry per profile, then the entry that opens the profile manager.
// It closes when the pointer leaves it, on a press outside it and on Escape.
import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { createPortal } from "react-dom";
import { profileColor } from "../model/profileStore";
import { useCloseOnOutsidePress, useOverlay } from "./overlay";
import { placeProfileMenu, type MenuPlacement } from "./profileMenuPlacement";
import { TabIcon } from "./TabIcon";
import { useProfileStore, useShellCatalog } from "./hooks/stores";
import { useTranslate } from "./hooks/useTranslate";

export interface ProfileMenuProps {
  /** The new-tab group the menu hangs from. */
  anchor: RefObject<HTMLElement | null>;
  /** The toggle that opened the menu: a press on it is its own (it closes the menu by its click). */
  toggle: RefObject<HTMLElement | null>;
  /** Changes move the group: the menu follows. */
  tabCount: number;
  onAddTab(profileId: string): void;
  onManage(): void;
  onClose(): void;
}

/** Where the menu stands (see `placeProfileMenu`); followed while the window resizes. */
function useMenuPosition(
  anchor: RefObject<HTMLElement | null>,
  menu: RefObject<HTMLElement | null>,
  tabCount: number,
  profileCount: number,
) {
  const [position, setPosition] = useState<MenuPlacement>({ left: 0, top: 0, maxHeight: 0 });
  useLayoutEffect(() => {
    const measure = () => {
      const rect = anchor.current?.getBoundingClientRect();
      if (!rect) return;
      const viewport = { width: window.innerWidth, height: window.innerHeight };
      setPosition(placeProfileMenu(rect, menu.current?.offsetWidth ?? 0, viewport));
    };
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [anchor, menu, tabCount, profileCount]);
  return position;
}

export function ProfileMenu({ anchor, toggle, tabCount, ...actions }: ProfileMenuProps) {
  const { onAddTab, onManage, onClose } = actions;
  const t = useTranslate();
  const profiles = useProfileStore((s) => s.profiles);
  const shells = useShellCatalog((s) => s.shells);
  const menu = useRef<HTMLDivElement>(null);
  const position = useMenuPosition(anchor, menu, tabCount, profiles.length);
  useOverlay(onClose);
  useCloseOnOutsidePress([menu, toggle], onClose);

  // Outside the title bar, so that the menu floats and blurs over the workspace below.
  return createPortal(
    <div className="newtab-menu" ref={menu} style={position} onPointerLeave={onClose}>
      <div className="newtab-menu-list">
        {profiles.map((profile) => (
          <button type="button" key={profile.id} onClick={() => onAddTab(profile.id)}>
            <TabIcon color={profileColor(profiles, shells, profile.id)} />
            <span>{profile.name}</span>
          </button>
        ))}
      </div>
      <button type="button" className="newtab-menu-manage" onClick={onManage}>
        {t("tab.manageProfiles")}
      </button>
    </div>,
    document.body,
  );
}
