// A script made smaller for the download: each function's own names
// shortened, every needless space gone; names at the top level, which other
// scripts share, and every property stay as they are. The parser and the
// printer are emscripten's own (acorn, and the terser it carries).
//   node shrink_js.cjs TERSER_JS IN OUT   (acorn on NODE_PATH)
"use strict";
const acorn = require("acorn");
const fs = require("fs");

const [terserPath, input, output] = process.argv.slice(2);
const terser = require(terserPath);
const ast = terser.AST_Node.from_mozilla_ast(acorn.parse(fs.readFileSync(input, "utf8"), {ecmaVersion: 2021}));
ast.figure_out_scope();
ast.compute_char_frequency();
ast.mangle_names();
fs.writeFileSync(output, ast.print_to_string({beautify: false}));
