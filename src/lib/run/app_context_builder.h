#pragma once
// Turns the declarations and the embedded files into the application context.
#include <stdexcept>

#include "lib/run/declared_config.h"
#include "shell/app_context.h"

namespace paneloom::lib::run {

/** A declaration that cannot be parsed: building the context cannot go on. */
struct ContextPanic : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/** Parses the version and the development address and resolves the grant; throws ContextPanic. */
shell::AppContext build_context_from(const DeclaredConfig& declared, shell::EmbeddedFiles files);

}  // namespace paneloom::lib::run

namespace paneloom::lib::run {

/** The context from the compiled-in declarations; runs on the context thread. */
shell::AppContext build_app_context(shell::EmbeddedFiles files);

}  // namespace paneloom::lib::run
