// A script made smaller for the download, by emscripten's own parser and
// printer (acorn, and the terser it carries, which does not compress): each
// function's own names shortened, every needless space gone, the top level
// left as it is. With "whole" (the module's script, a program whose only
// name the page shares is Module) and terser on NODE_PATH (Debian's
// node-terser): compressed, and the top-level names shortened too.
//   node shrink_js.cjs TERSER_JS IN OUT [whole]   (acorn on NODE_PATH)
"use strict";
const fs = require("fs");

const [terserPath, input, output, whole] = process.argv.slice(2);
const source = fs.readFileSync(input, "utf8");

let full = null;
try {
  if (whole === "whole") full = require("terser");
} catch (e) {
  full = null;
}

if (full && typeof full.minify === "function") {
  full.minify(source, {ecma: 2020, toplevel: true, compress: {passes: 2}, mangle: {reserved: ["Module"]}})
      .then((result) => fs.writeFileSync(output, result.code))
      .catch((e) => {
        console.error(e);
        process.exit(1);
      });
} else {
  const acorn = require("acorn");
  const terser = require(terserPath);
  const ast = terser.AST_Node.from_mozilla_ast(acorn.parse(source, {ecmaVersion: 2021}));
  ast.figure_out_scope();
  ast.compute_char_frequency();
  ast.mangle_names();
  fs.writeFileSync(output, ast.print_to_string({beautify: false}));
}
