#include "pty/spawn_opts.h"

namespace paneloom::pty {

Result<SpawnOpts> decode_spawn_opts_arg(const nlohmann::json&) { return Err{"not built yet"}; }

}  // namespace paneloom::pty
