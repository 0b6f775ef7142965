// The tab icon: a rounded square in the profile's shell colour with a white prompt sign.
export function TabIcon({ color }: { color: string }) {
  return (
    <svg className="tab-icon" width="16" height="16" viewBox="0 0 16 16" aria-hidden="true">
      <rect x="1" y="1" width="14" height="14" rx="3" fill={color} />
      <path
        d="M4 4.3l3.6 3.7L4 11.7"
        fill="none"
        stroke="#fff"
        strokeWidth="1.5"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
      <line
        x1="8.2"
        y1="11.7"
        x2="12"
        y2="11.7"
        stroke="#fff"
        strokeWidth="1.5"
        strokeLinecap="round"
      />
    </svg>
  );
}
