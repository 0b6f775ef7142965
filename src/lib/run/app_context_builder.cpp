/*
 * Validates the compiled-in declarations and copies them into an owning shell::AppContext. The
 * version is parsed, the development address checked and the grants resolved before the context is
 * filled. A bad declaration therefore throws ContextPanic and no half-built context is returned.
 * Other values are copied from views and spans into owned strings and vectors, and the embedded
 * files are moved in. build_app_context applies this to declared_config().
 */
#include "lib/run/app_context_builder.h"

#include <memory>

#include "lib/run/web_address.h"

namespace paneloom::lib::run {

namespace {

std::vector<std::string> to_strings(std::span<const std::string_view> views) {
  // Each view is copied into its own string, so the result does not refer to the declaration's
  // storage.
  return {views.begin(), views.end()};
}

void check_web_address(std::string_view address) {
  // A non-empty fault is the reason text. The panic message names both the address and that
  // reason.
  if (const auto fault = web_address_fault(address))
    throw ContextPanic("invalid development address `" + std::string(address) + "`: " + *fault);
}

}  // namespace

shell::AppContext build_context_from(const DeclaredConfig& declared, shell::EmbeddedFiles files) {
  auto version = shell::parse_semver(declared.version);
  // The parser's error text becomes the panic message unchanged.
  if (!version) throw ContextPanic(version.error());
  check_web_address(declared.dev_address);

  std::vector<shell::GrantDeclaration> grants;
  // Each declared grant becomes one GrantDeclaration, in declaration order, before all of them are
  // resolved together.
  for (const DeclaredGrant& grant : declared.grants)
    grants.push_back(shell::GrantDeclaration{to_strings(grant.windows), to_strings(grant.permissions)});
  auto permissions = shell::PermissionAuthority::resolve(grants);
  if (!permissions) throw ContextPanic(permissions.error());

  const DeclaredWindow& w = declared.window;
  shell::AppContext context;
  context.identity = {std::string(declared.product_name), std::string(declared.version),
                      std::string(declared.identifier)};
  // The package gets the parsed version value, while the identity above keeps the declared version
  // text.
  context.package = {std::string(declared.product_name), std::move(version).value(),
                     to_strings(declared.authors), std::string(declared.description),
                     std::string(declared.package_name)};
  context.window = shell::WindowConfig{.label = std::string(w.label),
                                       .content = std::string(w.content),
                                       .title = std::string(w.title),
                                       .width = w.width,
                                       .height = w.height,
                                       .min_width = w.min_width,
                                       .min_height = w.min_height,
                                       .decorations = w.decorations,
                                       .resizable = w.resizable,
                                       .dark_theme = w.dark_theme,
                                       .zoom_keys = w.zoom_keys,
                                       .private_browsing = w.private_browsing};
  context.bundle_icons = to_strings(declared.bundle_icons);
  context.dev_address = std::string(declared.dev_address);
  // Without a declared policy, the context's policy field is left as default-constructed.
  if (declared.content_security_policy)
    context.content_security_policy = std::string(*declared.content_security_policy);
  // The icon is square: icon_size is used as both width and height, alongside the declared pixel
  // bytes.
  context.icon = shell::WindowIcon{declared.icon_size, declared.icon_size, declared.icon_rgba};
  context.files = std::move(files);
  context.permissions = std::move(permissions).value();
  return context;
}

}  // namespace paneloom::lib::run

namespace paneloom::lib::run {

shell::AppContext build_app_context(shell::EmbeddedFiles files) {
  // Every call builds a fresh context from the same declarations.
  return run::build_context_from(run::declared_config(), std::move(files));
}

}  // namespace paneloom::lib::run
