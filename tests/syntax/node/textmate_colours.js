// Tokenizes lines with VS Code's TextMate engine (vscode-textmate on
// vscode-oniguruma) under a grammar file, and prints one string per line:
// C for a character in a keyword.* scope, F for support.function.*, # for
// comment.*, S for string.*, N for constant.numeric.*, . else.
//   node textmate_colours.js GRAMMAR.json SCOPE LINES.txt
'use strict';
const fs = require('fs');
const path = require('path');
const oniguruma = require('vscode-oniguruma');
const vsctm = require('vscode-textmate');

async function main() {
  const [grammarPath, scopeName, linesPath] = process.argv.slice(2);
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')),
                                         'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (name) => name === scopeName
        ? vsctm.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath)
        : null,
  });
  const grammar = await registry.loadGrammar(scopeName);
  if (!grammar) throw new Error(`grammar ${scopeName} not found in ${grammarPath}`);
  const lines = fs.readFileSync(linesPath, 'utf8').split('\n');
  lines.pop();  // the text ends with a line break
  let state = vsctm.INITIAL;
  const out = [];
  for (const line of lines) {
    const result = grammar.tokenizeLine(line, state);
    state = result.ruleStack;
    const units = new Array(line.length).fill('.');  // per UTF-16 code unit
    for (const token of result.tokens) {
      let kind = '.';
      if (token.scopes.some((s) => s.startsWith('keyword.'))) kind = 'C';
      if (token.scopes.some((s) => s.startsWith('support.function.'))) kind = 'F';
      if (token.scopes.some((s) => s.startsWith('comment.'))) kind = '#';
      if (token.scopes.some((s) => s.startsWith('string.'))) kind = 'S';
      if (token.scopes.some((s) => s.startsWith('constant.numeric.'))) kind = 'N';
      for (let i = token.startIndex; i < Math.min(token.endIndex, line.length); i++) units[i] = kind;
    }
    let colours = '';
    for (let i = 0; i < line.length; i += line.codePointAt(i) > 0xffff ? 2 : 1) colours += units[i];
    out.push(colours);
  }
  process.stdout.write(JSON.stringify(out));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
