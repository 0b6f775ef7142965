#pragma once
// Turns the declarations and the embedded files into the application context.
#include <stdexcept>

#include "lib/run/declared_config.h"
#include "platform/window/app_context.h"

namespace paneloom::run {

/** A declaration that cannot be parsed: building the context cannot go on. */
struct ContextPanic : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/** Parses the version and the development address and resolves the grant; throws ContextPanic. */
window::AppContext build_context_from(const DeclaredConfig& declared, window::EmbeddedFiles files);

}  // namespace paneloom::run

namespace paneloom {

/** The context from the compiled-in declarations; runs on the context thread. */
window::AppContext build_app_context(window::EmbeddedFiles files);

}  // namespace paneloom
