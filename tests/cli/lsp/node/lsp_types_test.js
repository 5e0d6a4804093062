// Every reply of qvxkeywords-cli lsp checked against the protocol's own
// TypeScript types (vscode-languageserver-protocol, by tsc --strict), under
// the capability sets of four clients: each reply is written out as a typed
// object literal, so a wrong type, a missing field and an unknown key all
// fail. Beside the types, each set's rule for Markdown is checked.
//
// usage: node lsp_types_test.js CLI SAMPLE_DIR
'use strict';
const assert = require('node:assert/strict');
const test = require('node:test');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const rpc = require('vscode-jsonrpc/node');

const [cli, sampleDir] = process.argv.slice(2);
const URI = 'file:///work/types.bas';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'qvx-lsp-types-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

const both = ['markdown', 'plaintext'];
// What each client announces of what the server reads, as the client sends it.
const CLIENTS = {
  // VS Code 1.8x's own client.
  vscode: {
    markdown: true,
    capabilities: {
      general: { positionEncodings: ['utf-16'] },
      textDocument: {
        completion: {
          completionItem: { snippetSupport: true, documentationFormat: both,
            resolveSupport: { properties: ['documentation', 'detail', 'additionalTextEdits'] } },
          completionList: { itemDefaults: ['commitCharacters', 'editRange', 'insertTextFormat', 'insertTextMode'] },
        },
        hover: { contentFormat: both },
        definition: { linkSupport: true },
        semanticTokens: { requests: { range: true, full: { delta: true } }, formats: ['relative'] },
      },
    },
  },
  // Neovim 0.7's built-in client.
  neovim: {
    markdown: true,
    capabilities: {
      textDocument: {
        completion: { completionItem: { snippetSupport: false, documentationFormat: both } },
        hover: { contentFormat: both },
        definition: { linkSupport: true },
      },
    },
  },
  // Emacs 29.1's eglot.
  emacs: {
    markdown: true,
    capabilities: {
      general: { positionEncodings: ['utf-32', 'utf-8', 'utf-16'] },
      textDocument: {
        completion: { completionItem: { snippetSupport: false, documentationFormat: both,
          resolveSupport: { properties: ['documentation', 'details', 'additionalTextEdits'] } } },
        hover: { contentFormat: both },
        definition: { linkSupport: true },
      },
    },
  },
  // A client that shows plain text only.
  plaintext: {
    markdown: false,
    capabilities: {
      textDocument: {
        completion: { completionItem: { documentationFormat: ['plaintext'] } },
        hover: { contentFormat: ['plaintext'] },
      },
    },
  },
};

// Each reply and the protocol type it must have.
const TYPES = {
  initialize: 'P.InitializeResult',
  completion: 'P.CompletionList',
  resolve: 'P.CompletionItem',
  hover: 'P.Hover | null',
  nothing: 'P.Hover | null',
  definition: 'P.Location[] | null',
  tokens: 'P.SemanticTokens',
  range: 'P.SemanticTokens',
  shutdown: 'null',
};

async function record(capabilities) {
  const child = spawn(cli, ['--folder', sampleDir, 'lsp'], {
    cwd: scratch,
    env: { ...process.env, HOME: scratch, XDG_CONFIG_HOME: path.join(scratch, '.config') },
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
  connection.listen();
  const replies = {};
  const at = (line, character) => ({ textDocument: { uri: URI }, position: { line, character } });
  replies.initialize = await connection.sendRequest('initialize',
    { processId: null, rootUri: null, capabilities });
  connection.sendNotification('initialized', {});
  connection.sendNotification('textDocument/didOpen', { textDocument: {
    uri: URI, languageId: 'qvxbasic', version: 1, text: 'x = pr\n10 PRINT "é" : GOTO 10\nLEN$(a$)\n' } });
  replies.completion = await connection.sendRequest('textDocument/completion', at(0, 6));
  replies.resolve = await connection.sendRequest('completionItem/resolve', replies.completion.items[0]);
  replies.hover = await connection.sendRequest('textDocument/hover', at(1, 4));
  replies.nothing = await connection.sendRequest('textDocument/hover', at(0, 0));
  replies.definition = await connection.sendRequest('textDocument/definition', at(1, 4));
  replies.tokens = await connection.sendRequest('textDocument/semanticTokens/full', { textDocument: { uri: URI } });
  replies.range = await connection.sendRequest('textDocument/semanticTokens/range', {
    textDocument: { uri: URI }, range: { start: { line: 1, character: 0 }, end: { line: 2, character: 3 } } });
  replies.shutdown = await connection.sendRequest('shutdown');
  connection.sendNotification('exit');
  await new Promise((resolve) => child.on('exit', resolve));
  connection.dispose();
  return replies;
}

test('every reply has the protocol type, under four clients', async () => {
  const protocol = path.join(__dirname, 'node_modules', 'vscode-languageserver-protocol');
  let source = `import type * as P from ${JSON.stringify(protocol)};\n`;
  for (const [client, { markdown, capabilities }] of Object.entries(CLIENTS)) {
    const replies = await record(capabilities);
    for (const [name, reply] of Object.entries(replies)) {
      source += `export const ${client}_${name}: ${TYPES[name]} = ${JSON.stringify(reply, null, 1)};\n`;
    }
    // Markdown only to a client that announced it.
    const kind = markdown ? 'markdown' : 'plaintext';
    const item = replies.completion.items[0];
    if (item.documentation !== undefined) assert.equal(item.documentation.kind, kind, client);
    assert.equal(replies.resolve.documentation.kind, kind, client);
    assert.equal(replies.hover.contents.kind, kind, client);
    assert.equal(replies.nothing, null, client);
    assert.ok(replies.definition.length === 2, client);
  }
  const file = path.join(scratch, 'replies.ts');
  fs.writeFileSync(file, source);
  const tsc = path.join(__dirname, 'node_modules', 'typescript', 'bin', 'tsc');
  try {
    execFileSync(process.execPath, [tsc, '--strict', '--noEmit', '--target', 'es2020',
      '--module', 'commonjs', '--moduleResolution', 'node', file], { stdio: 'pipe' });
  } catch (error) {
    assert.fail(`tsc: ${error.stdout}${error.stderr}`);
  }
});

// The check itself must catch what it is there for: an unknown key, and a
// value of the wrong type.
test('the type check fails on an unknown key and a wrong type', () => {
  const protocol = path.join(__dirname, 'node_modules', 'vscode-languageserver-protocol');
  const tsc = path.join(__dirname, 'node_modules', 'typescript', 'bin', 'tsc');
  const file = path.join(scratch, 'bad.ts');
  fs.writeFileSync(file, `import type * as P from ${JSON.stringify(protocol)};\n` +
    'export const unknownKey: P.Hover = { contents: { kind: "plaintext", value: "x" }, extra: 1 };\n' +
    'export const wrongType: P.Hover = { contents: { kind: "plaintext", value: 5 } };\n');
  let output = '';
  try {
    execFileSync(process.execPath, [tsc, '--strict', '--noEmit', '--moduleResolution', 'node', file],
      { stdio: 'pipe' });
  } catch (error) {
    output = `${error.stdout}`;
  }
  // One error on each of the two lines.
  assert.match(output, /bad\.ts\(2,/, 'an unknown key');
  assert.match(output, /bad\.ts\(3,/, 'a wrong type');
});
