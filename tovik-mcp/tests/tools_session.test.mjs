// A scripted agent session through the official SDK client against the
// fixture server: open, edit, validate, save, close, reopen, export and
// replay. FIXTURE: the fixture program; NODE_MODULES: where the SDK is;
// SAMPLES: the directory of the published sample invoices.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import path from "node:path";
import os from "node:os";
import { existsSync, mkdtempSync, copyFileSync, readFileSync, statSync, chmodSync, rmSync } from "node:fs";

const modules = process.env.NODE_MODULES;
const sdk = path.join(modules ?? "", "@modelcontextprotocol/sdk/dist/esm");
const present = modules && existsSync(path.join(sdk, "client/index.js"));
const skip = !present && "the MCP SDK is not installed";

let fixture;
let client;
let home;

before(async () => {
  if (!present) return;
  const { Client } = await import(path.join(sdk, "client/index.js"));
  const { StreamableHTTPClientTransport } = await import(path.join(sdk, "client/streamableHttp.js"));
  home = mkdtempSync(path.join(os.tmpdir(), "tovik-mcp-session-"));
  copyFileSync(path.join(process.env.SAMPLES, "cen-en16931/ubl/examples/ubl-tc434-example1.xml"), path.join(home, "ubl.xml"));
  copyFileSync(path.join(process.env.SAMPLES, "cen-en16931/cii/examples/CII_example1.xml"), path.join(home, "cii.xml"));
  fixture = spawn(process.env.FIXTURE, ["--port", "0"], { cwd: home, env: { ...process.env, HOME: home }, stdio: ["ignore", "pipe", "inherit"] });
  const [chunk] = await once(fixture.stdout, "data");
  client = new Client({ name: "session", version: "1.0.0" });
  await client.connect(new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${parseInt(chunk.toString(), 10)}/mcp`)));
});

after(async () => {
  await client?.close();
  fixture?.kill();
  if (home) rmSync(home, { recursive: true, force: true });
});

const call = (name, args) => client.callTool({ name, arguments: args });
async function ok(name, args) {
  const result = await call(name, args);
  assert.ok(!result.isError, `${name}: ${result.content[0].text}`);
  return result;
}

for (const [file, name] of [["ubl.xml", "u"], ["cii.xml", "c"]]) {
  test(`${file}: edit, validate, save, close and reopen give the same text`, { skip }, async () => {
    const target = path.join(home, file);
    chmodSync(target, 0o640);
    await ok("open_document", { path: target, name });
    await ok("set_invoice_number", { document: name, number: `S-${name}-1` });
    await ok("set_buyer_name", { document: name, name: "Käuferin über MCP" });
    await ok("set_invoice_number", { document: name, number: `S-${name}-3` });
    const validated = await ok("validate_document", { document: name });
    assert.equal(validated.structuredContent.document, name);
    const text = (await ok("read_document_xml", { document: name })).content[0].text;
    assert.equal((await ok("save_document", { document: name })).content[0].text, `${name} written to ${target}.`);
    assert.equal(readFileSync(target, "utf8"), text);
    assert.equal(statSync(target).mode & 0o777, 0o640);

    const exported = (await ok("export_history", { document: name })).structuredContent;
    assert.deepEqual(exported.history.commands.map((c) => c.id), [1, 2, 3]);
    const before = JSON.stringify(exported);
    const refused = await call("undo_command", { document: name, command: 9 });
    assert.ok(refused.isError);
    assert.equal(JSON.stringify((await ok("export_history", { document: name })).structuredContent), before);

    assert.equal((await ok("close_document", { document: name })).content[0].text, `${name} closed.`);
    await ok("open_document", { path: target, name });
    assert.equal((await ok("read_document_xml", { document: name })).content[0].text, text);
    await ok("open_document", { history: exported.history, name: `${name}-again` });
    assert.equal((await ok("read_document_xml", { document: `${name}-again` })).content[0].text, text);
    const again = (await ok("export_history", { document: `${name}-again` })).structuredContent;
    assert.deepEqual(again.history.commands.map((c) => c.id), [1, 2, 3]);
  });
}

test("paths out of the roots are refused and touch nothing", { skip }, async () => {
  for (const wrong of ["../etc/passwd", "/etc/hostname", path.join(home, "..", "elsewhere.xml")]) {
    const result = await call("open_document", { path: wrong });
    assert.ok(result.isError);
    assert.match(result.content[0].text, /outside what this server may touch/);
  }
  for (const id of [0, 2147483648]) {
    const result = await call("open_document", { xml: "<a/>", history: { commands: [{ id, tool: "set_invoice_number", arguments: { number: "X" } }] } });
    assert.ok(result.isError);
    assert.match(result.content[0].text, /^`history.commands`: entry 1 has the id/);
  }
});

test("every written tool's input schema compiles under JSON Schema 2020-12, and ajv and the handlers agree on a table of arguments", { skip }, async () => {
  const { default: Ajv } = await import(path.join(modules, "ajv/dist/2020.js"));
  const ajv = new Ajv({ strict: true });
  const { tools } = await client.listTools();
  const validators = {};
  for (const tool of tools.slice(0, -117)) validators[tool.name] = ajv.compile(tool.inputSchema);
  await ok("new_document", { profile: "en16931", syntax: "ubl", name: "table" });
  // Arguments whose shape alone decides: ajv's verdict and the handler's refusal
  // (or not) must agree. Values of the wrong JSON type count as absent for the
  // handlers, so only unknown keys and missing required ones are in the table.
  const cases = [
    ["new_document", { profile: "en16931", syntax: "cii" }, true],
    ["new_document", { profile: "en16931" }, false],
    ["new_document", { profile: "en16931", syntax: "cii", colour: "red" }, false],
    ["open_document", { xml: "<a/>", extra: 1 }, false],
    ["list_documents", {}, true],
    ["list_documents", { check: false }, true],
    ["list_documents", { verbose: true }, false],
    ["close_document", {}, false],
    ["convert_document", { document: "table", syntax: "cii" }, true],
    ["convert_document", { document: "table" }, false],
    ["describe_document", { document: "table" }, true],
    ["describe_document", { document: "table", depth: 2 }, false],
    ["replace_command", { document: "table" }, false],
    ["document_history", { document: "table" }, true],
    ["suggest_next", { document: "table", rules: false }, true],
    ["list_files", { path: home, search: "xml" }, true],
    ["list_files", { path: home, deep: true }, false],
    ["read_document_xml", { document: "table" }, true],
    ["export_history", {}, false],
  ];
  for (const [name, args, valid] of cases) {
    assert.ok(validators[name], name);
    assert.equal(validators[name](args), valid, `ajv on ${name} ${JSON.stringify(args)}`);
    const result = await call(name, args);
    assert.equal(!result.isError, valid, `${name} ${JSON.stringify(args)}: ${result.content[0].text}`);
  }
});
