// The new-tab group's drop-down: one entry per profile, then the entry that opens the profile manager.
// It closes when the pointer leaves it, on a press outside it and on Escape.
import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { createPortal } from "react-dom";
import { useTranslate } from "../model/i18n/localeStore";
import { profileColor, useProfileStore } from "../model/profileStore";
import { useShellCatalog } from "../model/shellCatalog";
import { useCloseOnOutsidePress, useOverlay } from "./overlay";
import { TabIcon } from "./TabIcon";

/** The menu hangs this far below the top of the new-tab group. */
const MENU_OFFSET_PX = 34;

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

/** Where the menu stands: at the group's left edge, below its top; followed while the window resizes. */
function useMenuPosition(anchor: RefObject<HTMLElement | null>, tabCount: number) {
  const [position, setPosition] = useState({ left: 0, top: 0 });
  useLayoutEffect(() => {
    const measure = () => {
      const rect = anchor.current?.getBoundingClientRect();
      if (rect) setPosition({ left: rect.left, top: rect.top + MENU_OFFSET_PX });
    };
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [anchor, tabCount]);
  return position;
}

export function ProfileMenu({ anchor, toggle, tabCount, ...actions }: ProfileMenuProps) {
  const { onAddTab, onManage, onClose } = actions;
  const t = useTranslate();
  const profiles = useProfileStore((s) => s.profiles);
  const shells = useShellCatalog((s) => s.shells);
  const menu = useRef<HTMLDivElement>(null);
  const position = useMenuPosition(anchor, tabCount);
  useOverlay(onClose);
  useCloseOnOutsidePress([menu, toggle], onClose);

  // Outside the title bar, so that the menu floats and blurs over the workspace below.
  return createPortal(
    <div className="newtab-menu" ref={menu} style={position} onPointerLeave={onClose}>
      {profiles.map((profile) => (
        <button type="button" key={profile.id} onClick={() => onAddTab(profile.id)}>
          <TabIcon color={profileColor(profiles, shells, profile.id)} />
          <span>{profile.name}</span>
        </button>
      ))}
      <button type="button" className="newtab-menu-manage" onClick={onManage}>
        {t("tab.manageProfiles")}
      </button>
    </div>,
    document.body,
  );
}
