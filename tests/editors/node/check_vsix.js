// Checks a .vsix the way VS Code's own tools read it: @vscode/vsce reads the
// package and its manifest (as "vsce publish --packagePath" does), and
// vscode-textmate loads the grammar from inside it and tokenizes a line.
//   node check_vsix.js PACKAGE.vsix "LINE" EXPECTED.json
// EXPECTED.json: {"extension": ".bas", "scopes": {"WORD": "keyword.|support.function."},
//                 "snippets": {"PREFIX": "BODY"}}
// Prints nothing and exits 0 when all holds; else one line per fault, exit 1.
'use strict';
const fs = require('fs');
const path = require('path');
const oniguruma = require('vscode-oniguruma');
const vsctm = require('vscode-textmate');
const { readVSIXPackage, readZip } = require('@vscode/vsce/out/zip');

async function main() {
  const [vsixPath, line, expectedPath] = process.argv.slice(2);
  const expected = JSON.parse(fs.readFileSync(expectedPath, 'utf8'));
  const faults = [];
  const { manifest, xmlManifest } = await readVSIXPackage(vsixPath);
  const identity = xmlManifest.PackageManifest.Metadata[0].Identity[0].$;
  if (`${identity.Publisher}.${identity.Id}` !== `${manifest.publisher}.${manifest.name}`) {
    faults.push(`identity ${JSON.stringify(identity)} differs from package.json`);
  }
  const language = manifest.contributes.languages[0];
  if (!language.extensions.includes(expected.extension)) {
    faults.push(`languages[0].extensions is ${JSON.stringify(language.extensions)}`);
  }
  const grammarEntry = manifest.contributes.grammars[0];
  const files = await readZip(vsixPath, (name) => name.startsWith('extension/'));
  // readZip keys its entries by their names in lower case.
  const file = (relative) => files.get(path.posix.join('extension', relative).toLowerCase());
  const grammarText = file(grammarEntry.path);
  if (!grammarText) throw new Error(`no ${grammarEntry.path} in the package`);

  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')),
                                         'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (name) => name === grammarEntry.scopeName
        ? vsctm.parseRawGrammar(grammarText.toString('utf8'), grammarEntry.path)
        : null,
  });
  const grammar = await registry.loadGrammar(grammarEntry.scopeName);
  const tokens = grammar.tokenizeLine(line, vsctm.INITIAL).tokens;
  for (const [word, scope] of Object.entries(expected.scopes)) {
    const at = line.indexOf(word);
    const token = tokens.find((t) => t.startIndex === at && t.endIndex === at + word.length);
    if (!token || !token.scopes.some((s) => s.startsWith(scope))) {
      faults.push(`${word}: tokens ${JSON.stringify(tokens)}`);
    }
  }

  const snippets = JSON.parse(file(manifest.contributes.snippets[0].path).toString('utf8'));
  for (const [prefix, body] of Object.entries(expected.snippets)) {
    const found = Object.values(snippets).find((s) => s.prefix === prefix);
    if (!found || found.body !== body) faults.push(`snippet ${prefix}: ${JSON.stringify(found)}`);
  }
  const config = JSON.parse(file(language.configuration).toString('utf8'));
  // Completion takes the word before the cursor by the word pattern: each
  // keyword must be one word.
  const whole = new RegExp(`^(?:${config.wordPattern.pattern})$`, config.wordPattern.flags);
  for (const prefix of Object.keys(expected.snippets)) {
    if (!whole.test(prefix)) faults.push(`the word pattern splits ${prefix}`);
  }
  for (const fault of faults) console.log(fault);
  process.exit(faults.length ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
