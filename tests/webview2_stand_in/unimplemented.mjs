// Writes, from the SDK's WebView2.h, a base class for each interface named on the command line whose
// every method (its ancestors' too, IUnknown's apart) answers E_NOTIMPL and is recorded. The stand-in's
// objects derive from these and implement what they serve, so every vtable is the header's own.
// Usage: node unimplemented.mjs <WebView2.h> <output.h> <interface>…
import { readFileSync, writeFileSync } from "node:fs";

const [header, output, ...wanted] = process.argv.slice(2);
const text = readFileSync(header, "utf8").replace(/\/\*[\s\S]*?\*\//g, "");

// Each C++ declaration of the header: `Name : public Base { public: virtual … = 0; … };`.
const interfaces = new Map();
const declaration =
  /MIDL_INTERFACE\("[^"]+"\)\s*(\w+)\s*:\s*public\s+(\w+)\s*\{\s*public:([\s\S]*?)\n\s*\};/g;
for (const [, name, base, body] of text.matchAll(declaration)) {
  const methods = [
    ...body.matchAll(
      /virtual\s+HRESULT\s+STDMETHODCALLTYPE\s+(\w+)\s*\(([\s\S]*?)\)\s*=\s*0;/g,
    ),
  ].map(([, method, params]) => ({
    method,
    params: params.replace(/\s+/g, " ").trim(),
  }));
  interfaces.set(name, { base, methods });
}

function chain(name) {
  const found = interfaces.get(name);
  if (!found) throw new Error(`${name} is not declared in ${header}`);
  return found.base === "IUnknown"
    ? [[name, found]]
    : [...chain(found.base), [name, found]];
}

let out = `// Written by unimplemented.mjs from WebView2.h; not to be edited.
#pragma once
#include <WebView2.h>

namespace paneloom::webview2_stand_in {

// Records a call of a method the stand-in does not serve (it answers E_NOTIMPL).
HRESULT not_implemented(const char* method);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
`;
for (const name of wanted) {
  out += `\nclass ${name}Unimplemented : public ${name} {\n public:\n`;
  for (const [owner, { methods }] of chain(name))
    for (const { method, params } of methods)
      out += `  HRESULT STDMETHODCALLTYPE ${method}(${params}) override { return not_implemented("${owner}::${method}"); }\n`;
  out += "};\n";
}
out += `#pragma GCC diagnostic pop\n\n}  // namespace paneloom::webview2_stand_in\n`;
writeFileSync(output, out);
