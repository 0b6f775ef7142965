import { fakeHost, freshModelOnFakeHost } from "../test/fakeHost";
import type { ShellInfo } from "./shellCatalog";

let sc: typeof import("./shellCatalog");
let warn: ReturnType<typeof vi.spyOn>;

beforeEach(async () => {
  await freshModelOnFakeHost();
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  sc = await import("./shellCatalog");
});

afterEach(() => vi.restoreAllMocks());

const ids = () => sc.shellCatalog.getState().shells.map((s) => s.id);

describe("fallback shells", () => {
  test("windows_user_agents_get_powershell_and_command_prompt", () => {
    const shells = sc.fallbackShellsFor("Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120");
    expect(shells).toEqual([
      {
        id: "pwsh",
        label: "PowerShell",
        command: "powershell.exe",
        args: ["-NoLogo"],
        color: "#1b6ec2",
      },
      { id: "cmd", label: "Command Prompt", command: "cmd.exe", args: [], color: "#3a3a3a" },
    ]);
  });

  test.each([
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15",
    "mozilla/5.0 (windows nt 10.0)",
  ])("other_user_agents_get_bash_and_zsh_%s", (userAgent) => {
    expect(sc.fallbackShellsFor(userAgent)).toEqual([
      { id: "bash", label: "bash", command: "bash", args: [], color: "#4c8b2b" },
      { id: "zsh", label: "zsh", command: "zsh", args: [], color: "#c1651b" },
    ]);
  });

  test("the_catalogue_starts_with_this_machine_s_fallback_list", () => {
    expect(ids()).toEqual(["bash", "zsh"]);
  });
});

test.each<[string, string]>([
  ["pwsh", "#1b6ec2"],
  ["powershell", "#124d80"],
  ["cmd", "#3a3a3a"],
  ["gitbash", "#e8532a"],
  ["wsl", "#4c8b2b"],
  ["bash", "#4c8b2b"],
  ["zsh", "#c1651b"],
  ["fish", "#7a5cc2"],
  ["nu", "#5a5a5a"],
  ["toString", "#5a5a5a"],
])("shell_color_of_%s_is_%s", (id, color) => {
  expect(sc.shellColors(id)).toBe(color);
});

describe("load", () => {
  const detected: ShellInfo[] = [
    { id: "gitbash", name: "Git Bash", program: "C:\\Git\\bin\\bash.exe", args: ["--login", "-i"] },
    { id: "cmd", name: "Command Prompt", program: "C:\\Windows\\System32\\cmd.exe", args: [] },
  ];

  test("detected_shells_replace_the_fallback_in_the_host_order", async () => {
    fakeHost.respond("detect_shells", detected);
    await sc.shellCatalog.getState().load();
    expect(sc.shellCatalog.getState().shells).toEqual([
      {
        id: "gitbash",
        label: "Git Bash",
        command: "C:\\Git\\bin\\bash.exe",
        args: ["--login", "-i"],
        color: "#e8532a",
      },
      {
        id: "cmd",
        label: "Command Prompt",
        command: "C:\\Windows\\System32\\cmd.exe",
        args: [],
        color: "#3a3a3a",
      },
    ]);
    expect(warn).not.toHaveBeenCalled();
  });

  test("an_empty_answer_keeps_the_fallback_without_warning", async () => {
    fakeHost.respond("detect_shells", []);
    await sc.shellCatalog.getState().load();
    expect(ids()).toEqual(["bash", "zsh"]);
    expect(warn).not.toHaveBeenCalled();
  });

  test("a_rejected_detection_keeps_the_fallback_and_warns", async () => {
    fakeHost.fail("detect_shells", "Command detect_shells not found");
    await sc.shellCatalog.getState().load();
    expect(ids()).toEqual(["bash", "zsh"]);
    expect(warn).toHaveBeenCalledWith(
      "[Paneloom] shell 偵測失敗，沿用後備清單：",
      "Command detect_shells not found",
    );
  });

  test("shell_by_id_falls_back_to_the_first_shell", async () => {
    fakeHost.respond("detect_shells", detected);
    await sc.shellCatalog.getState().load();
    const { shells } = sc.shellCatalog.getState();
    expect(sc.shellById(shells, "cmd").label).toBe("Command Prompt");
    expect(sc.shellById(shells, "pwsh").id).toBe("gitbash");
  });
});
