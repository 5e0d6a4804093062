// qvxkeywords-cli lsp through VS Code's own JSON-RPC client library: semantic
// tokens and completion compared with the keyword list of `list --json`,
// positions behind non-ASCII text, documents changed incrementally, the
// sources changed on disk, and every kind of bad input, after which the
// server must still answer.
//
// usage: node lsp_protocol_test.js CLI SAMPLE_DIR
'use strict';
const assert = require('node:assert/strict');
const test = require('node:test');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const url = require('node:url');
const rpc = require('vscode-jsonrpc/node');

const [cli, sampleDir] = process.argv.slice(2);
const SOURCES = 'Basic-master/QVX4179Basic';
const URI = 'file:///work/test.bas';

// Scratch folders, removed when the test ends.
const scratch = [];
process.on('exit', () => {
  for (const dir of scratch) fs.rmSync(dir, { recursive: true, force: true });
});
function emptyFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qvx-lsp-'));
  scratch.push(dir);
  return dir;
}
// A scratch base folder holding a copy of the sample sources.
function scratchFolder() {
  const dir = emptyFolder();
  fs.cpSync(sampleDir, dir, { recursive: true });
  return dir;
}

// The keyword list exactly as the command line's `list --json` gives it.
function keywordList(folder) {
  const text = execFileSync(cli, ['--folder', folder, 'list', '--json'], { cwd: folder });
  return JSON.parse(text.toString('utf8'));
}

// Each keyword once, the first of those spelt the same, as served.
function servedKeywords(list) {
  const seen = new Set();
  return list.filter((k) => {
    if (k.category === 'version' || seen.has(k.keyword)) return false;
    seen.add(k.keyword);
    return true;
  });
}

// One server process with a client connection; every log message, error
// logged by the client library and protocol error on the stream is kept.
class Server {
  constructor(folder, extra = []) {
    this.folder = folder;
    this.child = spawn(cli, ['--folder', folder, 'lsp', ...extra], {
      cwd: folder,
      env: { ...process.env, HOME: folder, XDG_CONFIG_HOME: path.join(folder, '.config') },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    this.exited = new Promise((resolve) => this.child.on('exit', (code) => resolve(code)));
    this.child.stdin.on('error', () => {});
    this.logs = [];
    this.shown = [];
    this.clientErrors = [];
    this.streamErrors = [];
    this.waiters = [];
    const logger = {
      error: (m) => this.note(this.clientErrors, m),
      warn: () => {},
      info: () => {},
      log: () => {},
    };
    const reader = new rpc.StreamMessageReader(this.child.stdout);
    reader.onError((e) => this.streamErrors.push(String(e)));
    this.connection = rpc.createMessageConnection(
      reader,
      new rpc.StreamMessageWriter(this.child.stdin),
      logger,
    );
    this.connection.onNotification('window/logMessage', (p) => this.note(this.logs, p));
    this.connection.onNotification('window/showMessage', (p) => this.note(this.shown, p));
    this.connection.listen();
  }

  note(list, item) {
    list.push(item);
    for (const w of this.waiters.splice(0)) w();
  }

  // Resolves once `predicate` holds; checked again on every message noted.
  until(predicate, what) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`waited in vain for ${what}`)), 30000);
      const check = () => {
        if (predicate()) {
          clearTimeout(timer);
          resolve();
        } else {
          this.waiters.push(check);
        }
      };
      check();
    });
  }

  request(method, params) {
    return this.connection.sendRequest(method, params);
  }
  notify(method, params) {
    return this.connection.sendNotification(method, params);
  }

  async start(capabilities = {}) {
    return this.request('initialize', { processId: null, rootUri: null, capabilities });
  }

  open(text) {
    this.notify('textDocument/didOpen', {
      textDocument: { uri: URI, languageId: 'qvxbasic', version: 1, text },
    });
  }

  complete(line, character) {
    return this.request('textDocument/completion', {
      textDocument: { uri: URI },
      position: { line, character },
    });
  }

  hover(line, character) {
    return this.request('textDocument/hover', {
      textDocument: { uri: URI },
      position: { line, character },
    });
  }

  raw(bytes) {
    this.child.stdin.write(bytes);
  }

  async stop() {
    await this.request('shutdown');
    this.notify('exit');
    const code = await this.exited;
    this.connection.dispose();
    assert.deepEqual(this.streamErrors, [], 'only protocol messages on standard output');
    return code;
  }
}

async function rejected(promise) {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  assert.fail('the request was answered without an error');
}

test('before initialize: ServerNotInitialized; then the capabilities', async () => {
  const server = new Server(scratchFolder());
  const early = await rejected(server.request('textDocument/hover', {}));
  assert.equal(early.code, -32002);
  const init = await server.start();
  const caps = init.capabilities;
  assert.equal(caps.positionEncoding, 'utf-16');
  assert.equal(caps.textDocumentSync.change, 2);
  assert.deepEqual(caps.semanticTokensProvider.legend.tokenTypes, ['keyword', 'function']);
  assert.ok(caps.completionProvider && caps.hoverProvider);
  assert.equal(caps.completionProvider.resolveProvider, true);
  const twice = await rejected(server.start());
  assert.equal(twice.code, -32600);
  assert.equal(await server.stop(), 0);
});

test('semantic tokens: every keyword of the list, nothing else', async () => {
  const folder = scratchFolder();
  const served = servedKeywords(keywordList(folder));
  const server = new Server(folder);
  await server.start();
  // Each keyword on its own line behind non-ASCII text, once as it is and
  // once in lower case, then words that hold a keyword but are none.
  const lines = [];
  const expected = [];
  for (const k of served) {
    const lead = 'ä€𝄞 ';  // 1 + 1 + 2 + 1 UTF-16 code units
    lines.push(`${lead}${k.keyword}(x) ${k.keyword.toLowerCase()}`);
    const type = k.category === 'function' ? 1 : 0;
    expected.push([lines.length - 1, 5, k.keyword.length, type]);
    expected.push([lines.length - 1, 5 + k.keyword.length + 4, k.keyword.length, type]);
  }
  const none = 'PRINTX XPRINT PRINT_1 PRINT$ éPRINT PRINTé 9PRINT .PRINT PRINT. "PRINT"';
  lines.push(none);
  expected.push([lines.length - 1, none.lastIndexOf('PRINT'), 5, 0]);
  server.open(lines.join('\r\n'));
  const { data } = await server.request('textDocument/semanticTokens/full', {
    textDocument: { uri: URI },
  });
  const decoded = [];
  let line = 0;
  let start = 0;
  for (let i = 0; i < data.length; i += 5) {
    start = data[i] === 0 ? start + data[i + 1] : data[i + 1];
    line += data[i];
    decoded.push([line, start, data[i + 2], data[i + 3]]);
    assert.equal(data[i + 4], 0);
  }
  assert.deepEqual(decoded, expected);
  assert.equal(await server.stop(), 0);
});

test('completion: the keywords that begin with the word, ranges behind non-ASCII text', async () => {
  const folder = scratchFolder();
  const served = servedKeywords(keywordList(folder));
  const server = new Server(folder);
  await server.start();
  const prefix = (p) =>
    served.filter((k) => k.keyword.toLowerCase().startsWith(p.toLowerCase())).map((k) => k.keyword);
  // "𝄞" takes two UTF-16 code units; the word reaches back over "$" and ".".
  const text = ['x = "𝄞é" : pr', 'a$ = chr$', 'dim ∑ = 𝄞len$', 'y = 9li', 'z = " '];
  server.open(text.join('\n'));
  const cases = [
    [0, 14, 12, 'pr'],
    [1, 9, 5, 'chr$'],
    [2, 14, 10, 'len$'],
    [3, 7, 4, '9li'],
    [4, 6, 6, ''],
  ];
  for (const [line, character, start, typed] of cases) {
    const result = await server.complete(line, character);
    const labels = result.items.map((i) => i.label);
    assert.deepEqual(labels.slice().sort(), prefix(typed).sort(), `completing "${typed}"`);
    assert.ok(labels.length > 0, `something to complete for "${typed}"`);
    for (const item of result.items) {
      const k = served.find((s) => s.keyword === item.label);
      assert.equal(item.kind, k.category === 'function' ? 3 : 14);
      assert.equal(item.detail, k.category);
      assert.equal(item.textEdit.newText, k.keyword);
      assert.deepEqual(item.textEdit.range, {
        start: { line, character: start },
        end: { line, character },
      });
      const doc = item.documentation.value;
      assert.ok(doc.includes(path.basename(k.file)) && doc.includes(`line ${k.line}`), doc);
      assert.ok(doc.includes('QVX Basic 4179 v1.3'), doc);
    }
  }
  assert.equal(await server.stop(), 0);
});

test('completion for a client that takes a shared range and documentation on resolve', async () => {
  const folder = scratchFolder();
  const served = servedKeywords(keywordList(folder));
  const completion = {
    completionList: { itemDefaults: ['editRange'] },
    completionItem: { resolveSupport: { properties: ['documentation'] } },
  };
  // Each announced alone, and both: only what the client takes is left out.
  for (const [announced, shared, lazy] of [
    [{ completionList: completion.completionList }, true, false],
    [{ completionItem: completion.completionItem }, false, true],
    [completion, true, true],
  ]) {
    const server = new Server(folder);
    await server.start({ textDocument: { completion: announced } });
    server.open('x = "𝄞é" : pr');
    const result = await server.complete(0, 14);
    const range = { start: { line: 0, character: 12 }, end: { line: 0, character: 14 } };
    const what = JSON.stringify(announced);
    assert.deepEqual(result.items.map((i) => i.label).sort(),
      served.filter((k) => k.keyword.toLowerCase().startsWith('pr')).map((k) => k.keyword).sort(), what);
    if (shared) {
      assert.deepEqual(result.itemDefaults, { editRange: range }, what);
    } else {
      assert.equal(result.itemDefaults, undefined, what);
    }
    for (const item of result.items) {
      const k = served.find((s) => s.keyword === item.label);
      assert.equal(item.kind, k.category === 'function' ? 3 : 14);
      assert.equal(item.detail, k.category);
      if (shared) {
        assert.equal(item.textEdit, undefined, what);
      } else {
        assert.deepEqual(item.textEdit, { range, newText: k.keyword }, what);
      }
      assert.equal(item.documentation === undefined, lazy, what);
      // Resolving gives the documentation and keeps the rest of the item.
      const resolved = await server.request('completionItem/resolve', item);
      const doc = resolved.documentation.value;
      assert.ok(doc.includes(path.basename(k.file)) && doc.includes(`line ${k.line}`), doc);
      assert.ok(doc.includes('QVX Basic 4179 v1.3'), doc);
      const { documentation: _added, ...kept } = resolved;
      const { documentation: _had, ...sent } = item;
      assert.deepEqual(kept, sent, what);
    }
    // An item whose keyword is gone comes back unchanged; one without a
    // label is an error.
    const unknown = { label: 'NOSUCHWORD', kind: 14 };
    assert.deepEqual(await server.request('completionItem/resolve', unknown), unknown);
    assert.equal((await rejected(server.request('completionItem/resolve', { kind: 14 }))).code, -32602);
    assert.equal(await server.stop(), 0);
  }
});

test('Markdown only where the client announced it, plain text otherwise', async () => {
  const folder = scratchFolder();
  // [what, capabilities, completion documentation, resolved documentation, hover]
  const lazy = { resolveSupport: { properties: ['documentation'] } };
  const table = [
    ['nothing announced', {}, 'plaintext', 'plaintext', 'plaintext'],
    ['Markdown for completion only', { completion: { completionItem: { documentationFormat: ['markdown', 'plaintext'] } } },
      'markdown', 'markdown', 'plaintext'],
    ['plain text first', { completion: { completionItem: { documentationFormat: ['plaintext', 'markdown'] } },
      hover: { contentFormat: ['plaintext', 'markdown'] } }, 'plaintext', 'plaintext', 'plaintext'],
    // Debian's eglot 1.9: Markdown in completion, plain text in hovers.
    ['plain-text hovers', { completion: { completionItem: { documentationFormat: ['markdown'] } },
      hover: { contentFormat: ['plaintext'] } }, 'markdown', 'markdown', 'plaintext'],
    ['Markdown hovers', { hover: { contentFormat: ['markdown'] } }, 'plaintext', 'plaintext', 'markdown'],
    ['documentation on resolve, plain', { completion: { completionItem: lazy } }, undefined, 'plaintext', 'plaintext'],
    ['documentation on resolve, Markdown',
      { completion: { completionItem: { ...lazy, documentationFormat: ['markdown'] } } }, undefined, 'markdown', 'plaintext'],
  ];
  for (const [what, textDocument, listed, resolved, hovered] of table) {
    const server = new Server(folder);
    await server.start({ textDocument });
    server.open('GOTO');
    const item = (await server.complete(0, 2)).items.find((i) => i.label === 'GOTO');
    assert.equal(item.documentation && item.documentation.kind, listed, what);
    const full = await server.request('completionItem/resolve', item);
    assert.equal(full.documentation.kind, resolved, what);
    const hover = await server.hover(0, 1);
    assert.equal(hover.contents.kind, hovered, what);
    for (const [kind, text] of [[full.documentation.kind, full.documentation.value],
      [hover.contents.kind, hover.contents.value]]) {
      // Plain text holds no Markdown: no backticks, no fence.
      assert.equal(kind === 'plaintext' && text.includes('`'), false, `${what}: ${text}`);
      assert.ok(text.includes('line '), `${what}: ${text}`);
    }
    assert.ok(hover.contents.value.includes('if (Param0 == "GOTO") { return CmdGoto(); }'), what);
    assert.equal(await server.stop(), 0);
  }
});

test('keywords that differ in case only: both offered, the one spelt as typed first', async () => {
  const folder = scratchFolder();
  const commands = path.join(folder, SOURCES, 'Commands.ino');
  fs.appendFileSync(commands, '\n  if (Param0 == "print") { return CmdPrint(); }\n', 'latin1');
  const server = new Server(folder);
  await server.start({ textDocument: { completion: { completionList: { itemDefaults: ['editRange'] } } } });
  server.open('pr\nPR\nPr');
  const order = async (line) => {
    const { items } = await server.complete(line, 2);
    return items.slice().sort((a, b) => (a.sortText < b.sortText ? -1 : 1)).map((i) => i.label)
      .filter((l) => l.toLowerCase() === 'print');
  };
  assert.deepEqual(await order(0), ['print', 'PRINT']);
  assert.deepEqual(await order(1), ['PRINT', 'print']);
  assert.deepEqual(await order(2), ['PRINT', 'print']);
  assert.equal(await server.stop(), 0);
});

test('more than a million keywords: the first million are served, and a warning says so', async () => {
  const folder = scratchFolder();
  const commands = path.join(folder, SOURCES, 'Commands.ino');
  // ZFIRST comes first, ZLAST behind a million further commands.
  fs.writeFileSync(commands, Buffer.concat([
    Buffer.from('Param0 =="ZFIRST"\n'),
    Buffer.from('Param0 =="A"\n'.repeat(1000000)),
    Buffer.from('Param0 =="ZLAST"\n'),
  ]));
  const server = new Server(folder);
  await server.start();
  await server.until(() => server.logs.some((l) => l.type === 2 && /1,000,000/.test(l.message)),
    'the warning');
  server.open('Z');
  assert.deepEqual((await server.complete(0, 1)).items.map((i) => i.label), ['ZFIRST']);
  assert.equal(await server.stop(), 0);
});

test('hover and incremental changes in UTF-16 positions', async () => {
  const folder = scratchFolder();
  const list = keywordList(folder);
  const server = new Server(folder);
  await server.start({ textDocument: { hover: { contentFormat: ['markdown', 'plaintext'] } } });
  server.open('10 PRINT "x"\n20 GOTO 10');
  const hover = await server.hover(1, 5);
  assert.deepEqual(hover.range, { start: { line: 1, character: 3 }, end: { line: 1, character: 7 } });
  const goto = list.find((k) => k.keyword === 'GOTO');
  assert.equal(hover.contents.kind, 'markdown');
  for (const fact of ['GOTO', 'command', path.basename(goto.file), `line ${goto.line}`, 'v1.3']) {
    assert.ok(hover.contents.value.includes(fact), `${fact} in ${hover.contents.value}`);
  }
  // Below the facts, GOTO's branch in the sample as a code block.
  assert.ok(hover.contents.value.endsWith('\n\n```cpp\n  if (Param0 == "GOTO") { return CmdGoto(); }\n```'),
    hover.contents.value);
  assert.equal(await server.hover(1, 8), null);
  // "ü𝄞 " goes in before GOTO; then GOTO becomes LEN$ across a line break.
  server.notify('textDocument/didChange', {
    textDocument: { uri: URI, version: 2 },
    contentChanges: [{ range: { start: { line: 1, character: 3 }, end: { line: 1, character: 3 } }, text: 'ü𝄞 ' }],
  });
  const moved = await server.hover(1, 7);
  assert.deepEqual(moved.range, { start: { line: 1, character: 7 }, end: { line: 1, character: 11 } });
  server.notify('textDocument/didChange', {
    textDocument: { uri: URI, version: 3 },
    contentChanges: [
      { range: { start: { line: 0, character: 12 }, end: { line: 1, character: 11 } }, text: ' : LEN$' },
    ],
  });
  const len = await server.hover(0, 16);
  assert.ok(len.contents.value.includes('function'), len.contents.value);
  assert.deepEqual(len.range, { start: { line: 0, character: 15 }, end: { line: 0, character: 19 } });
  assert.equal(await server.stop(), 0);
});

test('bad input: an error or a log line each, and the server goes on', async () => {
  const server = new Server(scratchFolder());
  await server.start();
  server.open('PRINT');
  const alive = async (what) => {
    const result = await server.complete(0, 2);
    assert.deepEqual(result.items.map((i) => i.label), ['PRINT'], `answers after ${what}`);
  };
  const frame = (body) => Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]);
  const logged = async (what, framing) => {
    const before = server.logs.length;
    server.raw(framing);
    await server.until(() => server.logs.slice(before).some((l) => l.type === 1), `a log line for ${what}`);
    await alive(what);
  };
  const answered = async (what, body, code) => {
    const before = server.clientErrors.length;
    server.raw(frame(Buffer.from(body)));
    await server.until(() => server.clientErrors.length > before, `an error for ${what}`);
    assert.match(server.clientErrors[before], new RegExp(`"code": ${code}`), what);
    await alive(what);
  };

  await logged('a header without Content-Length', Buffer.from('Content-Type: x\r\n\r\n{"jsonrpc":"2.0","id":90,"method":"shutdown"}'));
  await logged('a length that is no number', Buffer.from('Content-Length: twelve\r\n\r\n{"jsonrpc":"2.0"}'));
  await logged('a negative length', Buffer.from('Content-Length: -1\r\n\r\n'));
  await logged('a header that never ends', Buffer.from('X'.repeat(10000) + '\r\n'));
  // Over the limit of 16 MiB: passed over as it comes.
  const huge = 17 * 1024 * 1024;
  await logged('an over-long message', Buffer.concat([
    Buffer.from(`Content-Length: ${huge}\r\n\r\n`), Buffer.alloc(huge, 0x20)]));
  await answered('a body that is not JSON', '{"jsonrpc":"2.0","id":', -32700);
  await answered('a body that is not UTF-8', Buffer.from([0x7b, 0x22, 0xff, 0xfe, 0x22, 0x7d]), -32700);
  await answered('a JSON array', '[{"jsonrpc":"2.0","id":91,"method":"shutdown"}]', -32600);
  await answered('an id that is an object', '{"jsonrpc":"2.0","id":{},"method":"shutdown"}', -32600);
  await answered('a number as the whole body', '42', -32600);

  // Wrong parameter types.
  for (const params of [
    { textDocument: { uri: URI }, position: { line: '0', character: 1 } },
    { textDocument: { uri: URI }, position: { line: -1, character: 1 } },
    { textDocument: { uri: URI }, position: { line: 0, character: 1.5 } },
    { textDocument: { uri: 7 }, position: { line: 0, character: 1 } },
    { textDocument: URI },
  ]) {
    const error = await rejected(server.request('textDocument/completion', params));
    assert.equal(error.code, -32602, JSON.stringify(params));
  }
  assert.equal((await rejected(server.request('textDocument/hover', [1, 2]))).code, -32602);
  assert.equal((await rejected(server.request('textDocument/semanticTokens/full', {}))).code, -32602);
  // A bad change is logged and leaves the document as it was.
  const before = server.logs.length;
  server.notify('textDocument/didChange', {
    textDocument: { uri: URI, version: 2 },
    contentChanges: [{ text: 'LET' }, { range: { start: { line: 0 } }, text: 'x' }],
  });
  await server.until(() => server.logs.length > before, 'a log line for a bad change');
  await alive('a bad change');
  // Unknown methods: an error for a request, nothing for a notification.
  assert.equal((await rejected(server.request('qvx/unknown', {}))).code, -32601);
  server.notify('qvx/unknownNotification', {});
  server.notify('$/setTrace', { value: 'off' });
  await alive('unknown notifications');
  assert.equal(await server.stop(), 0);
});

test('definition: every place the sources name the keyword, as file URIs', async () => {
  const folder = scratchFolder();
  const list = keywordList(folder);
  const server = new Server(folder);
  const init = await server.start();
  assert.equal(init.capabilities.definitionProvider, true);
  server.open('10 print "x"\n20 GOTO 10 : nothing');
  const where = (k) => ({
    uri: url.pathToFileURL(k.file).href,
    line: k.line - 1,
  });
  // PRINT is named twice in the sample's commands.
  const prints = list.filter((k) => k.keyword === 'PRINT').map(where);
  assert.equal(prints.length, 2);
  const found = await server.request('textDocument/definition', {
    textDocument: { uri: URI },
    position: { line: 0, character: 4 },
  });
  assert.deepEqual(found.map((l) => ({ uri: l.uri, line: l.range.start.line })), prints);
  for (const location of found) {
    const line = fs.readFileSync(url.fileURLToPath(location.uri), 'latin1').split('\n')[location.range.start.line];
    assert.equal(line.slice(location.range.start.character, location.range.end.character), 'PRINT');
  }
  const goto = await server.request('textDocument/definition', {
    textDocument: { uri: URI },
    position: { line: 1, character: 5 },
  });
  assert.deepEqual(goto.map((l) => ({ uri: l.uri, line: l.range.start.line })),
    list.filter((k) => k.keyword === 'GOTO').map(where));
  assert.equal(await server.request('textDocument/definition', {
    textDocument: { uri: URI },
    position: { line: 1, character: 15 },
  }), null);
  assert.equal(await server.stop(), 0);
});

test('after any broken frame, the next three requests are answered and the frame logged once', async () => {
  const server = new Server(scratchFolder());
  await server.start();
  server.open('PRINT');
  const body = '{"jsonrpc":"2.0","id":"lost","method":"textDocument/hover","params":{}}';
  const table = [
    ['a length too small', `Content-Length: 12\r\n\r\n${body}`],
    ['a length too large', `Content-Length: ${body.length + 150}\r\n\r\n${body}`],
    ['a length over the limit', `Content-Length: 99999999\r\n\r\n${body}`],
    ['a header without its blank line', `Content-Length: ${body.length}\r\n${body}`],
    ['JSON without a header', body],
    ['JSON without a header, then a line break', `${body}\r\n`],
  ];
  for (const [what, bytes] of table) {
    const before = server.logs.length;
    server.raw(Buffer.from(bytes));
    const answers = await Promise.all([1, 2, 3].map(() => server.complete(0, 2)));
    for (const answer of answers) {
      assert.deepEqual(answer.items.map((i) => i.label), ['PRINT'], what);
    }
    const errors = server.logs.slice(before).filter((l) => l.type === 1);
    assert.equal(errors.length, 1, `one log line for ${what}: ${JSON.stringify(errors)}`);
  }
  assert.equal(await server.stop(), 0);
});

test('the sources change on disk: the next completion has the new words', async () => {
  const folder = scratchFolder();
  const server = new Server(folder);
  await server.start();
  server.open('ZE');
  assert.deepEqual((await server.complete(0, 2)).items, []);
  const commands = path.join(folder, SOURCES, 'Commands.ino');
  // Written as unpacking writes: a new file renamed over the old one.
  fs.writeFileSync(`${commands}.new`, fs.readFileSync(commands, 'latin1') +
    '\n  if (Param0 == "ZEBRA") { return true; }\n', 'latin1');
  fs.renameSync(`${commands}.new`, commands);
  await server.until(() => server.logs.some((l) => /read again/.test(l.message)), 'the re-read');
  assert.deepEqual((await server.complete(0, 2)).items.map((i) => i.label), ['ZEBRA']);
  // The hover's excerpt is read from the new file.
  server.notify('textDocument/didChange', {
    textDocument: { uri: URI, version: 2 },
    contentChanges: [{ text: 'ZEBRA' }],
  });
  const zebra = await server.hover(0, 1);
  assert.ok(zebra.contents.value.includes('if (Param0 == "ZEBRA") { return true; }'), zebra.contents.value);
  // The whole tree goes: a warning and no keywords, and the server stays.
  fs.rmSync(path.join(folder, 'Basic-master'), { recursive: true });
  await server.until(() => server.shown.some((m) => m.type === 2), 'a warning');
  server.notify('textDocument/didChange', {
    textDocument: { uri: URI, version: 2 },
    contentChanges: [{ text: 'PR' }],
  });
  assert.deepEqual((await server.complete(0, 2)).items, []);
  // It comes back (written in place this time).
  const logs = server.logs.length;
  fs.cpSync(path.join(sampleDir, 'Basic-master'), path.join(folder, 'Basic-master'), { recursive: true });
  await server.until(
    () => server.logs.slice(logs).some((l) => /read again, [1-9][0-9]* keywords/.test(l.message)),
    'the re-read of the copied tree');
  assert.deepEqual((await server.complete(0, 2)).items.map((i) => i.label), ['PRINT']);
  assert.equal(await server.stop(), 0);
});

test('rapid rewrites: at most one re-read line a second, and the last rewrite is read', async () => {
  const folder = scratchFolder();
  const server = new Server(folder);
  await server.start();
  server.open('ZW');
  assert.deepEqual((await server.complete(0, 2)).items, []);
  const commands = path.join(folder, SOURCES, 'Commands.ino');
  const original = fs.readFileSync(commands, 'latin1');
  const started = Date.now();
  const before = server.logs.length;
  // 200 rewrites as unpacking writes them, each adding one more keyword.
  let added = '';
  for (let i = 0; i < 200; ++i) {
    added += `\n  if (Param0 == "ZW${i}") { return true; }`;
    fs.writeFileSync(`${commands}.new`, original + added + '\n', 'latin1');
    fs.renameSync(`${commands}.new`, commands);
  }
  const reads = () => server.logs.slice(before).filter((l) => /read again/.test(l.message));
  // The last rewrite's keyword arrives: its re-read is the readiness signal.
  const count = servedKeywords(keywordList(folder)).length;
  await server.until(() => reads().some((l) => l.message.includes(`again, ${count} keywords`)),
    'the re-read of the last rewrite');
  const seconds = (Date.now() - started) / 1000;
  assert.ok(reads().length <= Math.ceil(seconds) + 1, `${reads().length} re-reads in ${seconds} s`);
  const labels = (await server.complete(0, 2)).items.map((i) => i.label);
  assert.equal(labels.length, 200);
  assert.ok(labels.includes('ZW199'));
  assert.equal(await server.stop(), 0);
});

test('a missing source folder: a warning, an empty list, no exit', async () => {
  const folder = emptyFolder();
  const server = new Server(folder);
  await server.start();
  await server.until(() => server.shown.some((m) => m.type === 2), 'the warning');
  server.open('PR');
  assert.deepEqual((await server.complete(0, 2)).items, []);
  assert.equal(await server.stop(), 0);
});

test('exit without shutdown is status 1, and so is the end of input', async () => {
  const first = new Server(scratchFolder());
  await first.start();
  first.notify('exit');
  assert.equal(await first.exited, 1);
  first.connection.dispose();
  const second = new Server(scratchFolder());
  await second.start();
  second.child.stdin.end();
  assert.equal(await second.exited, 1);
  second.connection.dispose();
});

test('--case-sensitive completes and highlights the case as written only', async () => {
  const server = new Server(scratchFolder(), ['--case-sensitive']);
  await server.start();
  server.open('pr PR Chr$ chr$');
  assert.deepEqual((await server.complete(0, 2)).items, []);
  assert.deepEqual((await server.complete(0, 5)).items.map((i) => i.label), ['PRINT']);
  const { data } = await server.request('textDocument/semanticTokens/full', { textDocument: { uri: URI } });
  assert.deepEqual(data, [0, 6, 4, 1, 0]);
  assert.equal(await server.stop(), 0);
});
