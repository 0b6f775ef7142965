// A view that throws while it is drawn takes down only its own place, never the window: the title bar,
// its window buttons and the other tabs and panes stay usable. It is drawn again when what it shows
// changes (`resetKey`), so closing or editing the failing pane brings it back.
import { Component, type ReactNode } from "react";

export interface ViewBoundaryProps {
  /** A new value draws the view again after a failure. */
  resetKey: unknown;
  /** Drawn in the view's place while it fails; nothing when not given. */
  fallback?: ReactNode;
  children: ReactNode;
}

interface ViewBoundaryState {
  failed: boolean;
  resetKey: unknown;
}

export class ViewBoundary extends Component<ViewBoundaryProps, ViewBoundaryState> {
  state: ViewBoundaryState = { failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(): Partial<ViewBoundaryState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(
    props: ViewBoundaryProps,
    state: ViewBoundaryState,
  ): Partial<ViewBoundaryState> | null {
    return props.resetKey === state.resetKey ? null : { failed: false, resetKey: props.resetKey };
  }

  componentDidCatch(error: unknown): void {
    console.warn("[Paneloom] 畫面繪製失敗：", error);
  }

  render(): ReactNode {
    return this.state.failed ? (this.props.fallback ?? null) : this.props.children;
  }
}
