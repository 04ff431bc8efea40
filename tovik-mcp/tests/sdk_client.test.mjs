// The MCP client of the official TypeScript SDK, over streamable HTTP, against
// the fixture server. FIXTURE: the fixture program; NODE_MODULES: where the
// SDK is installed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import path from "node:path";
import { existsSync } from "node:fs";

const modules = process.env.NODE_MODULES;
const sdk = path.join(modules ?? "", "@modelcontextprotocol/sdk/dist/esm");
const present = modules && existsSync(path.join(sdk, "client/index.js"));

let fixture;
let url;
let Client;
let Transport;

async function connect(name) {
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(new Transport(new URL(url)));
  return client;
}

const text = (result) => result.content[0].text;

before(async () => {
  if (!present) return;
  ({ Client } = await import(path.join(sdk, "client/index.js")));
  ({ StreamableHTTPClientTransport: Transport } = await import(path.join(sdk, "client/streamableHttp.js")));
  fixture = spawn(process.env.FIXTURE, ["--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const [chunk] = await once(fixture.stdout, "data");
  url = `http://127.0.0.1:${parseInt(chunk.toString(), 10)}/mcp`;
});

after(() => fixture?.kill());

test("initialises with the server's name, version and instructions", { skip: !present && "the MCP SDK is not installed" }, async () => {
  const client = await connect("init");
  assert.deepEqual(client.getServerVersion(), { name: "tovik-mcp", version: "0.1.0" });
  assert.deepEqual(client.getServerCapabilities(), { tools: {} });
  const instructions = client.getInstructions();
  assert.equal([...instructions].length, 657);
  assert.ok(instructions.startsWith("Edits electronic invoices (EN 16931"));
  assert.equal(instructions.split("\n\n").length, 3);
  await client.close();
});

test("lists the written tools, then one per action, with their hints", { skip: !present && "the MCP SDK is not installed" }, async () => {
  const client = await connect("list");
  const { tools, nextCursor } = await client.listTools({ cursor: "ignored" });
  assert.equal(nextCursor, undefined);
  // The written tools come first and end with the catalogue tools; one tool
  // per editing action (117) follows.
  const catalogue = ["list_formats", "server_info", "identify_document", "validate_file", "explain_rule"];
  const written = tools.slice(0, -117);
  assert.deepEqual(written.slice(-catalogue.length).map((t) => t.name), catalogue);
  const hints = Object.fromEntries(tools.map((t) => [t.name, t.annotations]));
  assert.deepEqual(hints.list_formats, { readOnlyHint: true, destructiveHint: false, openWorldHint: false });
  assert.deepEqual(hints.validate_file, { readOnlyHint: true, destructiveHint: false, openWorldHint: true });
  for (const tool of tools.slice(-117)) {
    assert.deepEqual(tool.annotations, { readOnlyHint: false, destructiveHint: false, openWorldHint: false }, tool.name);
    assert.equal(tool.inputSchema.required[0], "document", tool.name);
    assert.equal(Object.keys(tool.inputSchema.properties).at(-1), "document", tool.name);
  }
  await client.close();
});

test("answers a tool with text and structured content", { skip: !present && "the MCP SDK is not installed" }, async () => {
  const client = await connect("call");
  const result = await client.callTool({ name: "list_formats", arguments: {} });
  assert.equal(result.isError, false);
  assert.equal(result.content.length, 1);
  assert.ok(text(result).startsWith("18 formats\n  en16931-cii "), text(result));
  assert.equal(result.structuredContent.formats.length, 18);
  assert.equal(result.structuredContent.pdfa, true);
  const info = await client.callTool({ name: "server_info" });
  assert.ok(text(info).startsWith("tovik-mcp 0.1.0\n"), text(info));
  const { tools } = await client.listTools();
  assert.deepEqual(info.structuredContent.tools, { total: tools.length, written: tools.length - 117, commands: 117 });
  await client.close();
});

test("refuses as tool errors, never as protocol errors", { skip: !present && "the MCP SDK is not installed" }, async () => {
  const client = await connect("refusals");
  const cases = [
    [{ name: "set_invoice_numbr", arguments: {} },
      "set_invoice_numbr is not a tool here. Nearest: `add_preceding_invoice`, `remove_preceding_invoice`, `set_invoice_number`, `set_invoice_type`."],
    [{ name: "validate_file", arguments: { file: "x" } },
      "validate_file: unknown field `file`, expected one of `path`, `rules`, `pdfa`, `from`"],
    [{ name: "set_invoice_number", arguments: { number: "1" } },
      "`document` is missing: which document is meant?"],
    [{ name: "validate_file", arguments: { path: "/etc/passwd" } }, null],
  ];
  for (const [call, expected] of cases) {
    const result = await client.callTool(call);
    assert.equal(result.isError, true, call.name);
    assert.equal(result.content.length, 1);
    assert.equal(result.structuredContent, undefined);
    if (expected) assert.equal(text(result), expected);
    else assert.match(text(result), /^\/etc\/passwd: outside what this server may touch\. Files under /);
  }
  await client.close();
});

test("runs a command in a window tab and two clients share one session", { skip: !present && "the MCP SDK is not installed" }, async () => {
  const first = await connect("first");
  const second = await connect("second");
  const info = await first.callTool({ name: "server_info" });
  const [name] = info.structuredContent.documents;
  assert.ok(name, text(info));
  const ran = await first.callTool({ name: "set_invoice_number", arguments: { document: name, number: 4711 } });
  assert.equal(ran.isError, false, text(ran));
  assert.match(text(ran), /\n\nThe window ran it, in its own log\.\n\nCheck: /);
  const seen = await second.callTool({ name: "server_info" });
  assert.deepEqual(seen.structuredContent.documents, ["4711"]);
  await first.close();
  await second.close();
});

// One process makes 1,100 sessions and uses each once, as a careless agent
// would; a client calling every second meanwhile keeps its session, and a
// new SDK client and a fresh plain one still connect afterwards.
test("sessions used once by the thousand lock no one out", { skip: !present && "the MCP SDK is not installed" }, async () => {
  const post = (body, session) =>
    fetch(url, {
      method: "POST",
      headers: {
        "Content-Type": "application/json",
        Accept: "application/json, text/event-stream",
        ...(session ? { "Mcp-Session-Id": session } : {}),
      },
      body: JSON.stringify(body),
    });
  const init = {
    jsonrpc: "2.0", id: 1, method: "initialize",
    params: { protocolVersion: "2025-11-25", capabilities: {}, clientInfo: { name: "many", version: "1" } },
  };
  const steady = await connect("steady");
  let calls = 0;
  let lost = null;
  const calling = setInterval(() => {
    steady.ping().then(() => ++calls, (failure) => (lost ??= failure));
  }, 1000);
  let made = 0;
  for (let i = 0; i < 1100; ++i) {
    const answer = await post(init);
    await answer.text();
    const session = answer.headers.get("mcp-session-id");
    if (answer.status !== 200 || !session) continue;
    ++made;
    const ping = await post({ jsonrpc: "2.0", id: 2, method: "ping" }, session);
    await ping.text();
  }
  await new Promise((done) => setTimeout(done, 1500));
  clearInterval(calling);
  assert.equal(lost, null, `the steady client lost its session: ${lost}`);
  assert.ok(calls >= 1);
  assert.equal(made, 1100);
  const fresh = await post(init);
  assert.equal(fresh.status, 200, await fresh.text());
  const client = await connect("after");
  const { tools } = await client.listTools();
  assert.ok(tools.length > 100);
  await client.close();
  await steady.close();
});

test("a call the client gives up on while it waits is not carried out", { skip: !present && "the MCP SDK is not installed" }, async () => {
  // An invoice of 6,000 lines, on which a command takes a good while.
  const opener = await connect("opener");
  const example = text(await opener.callTool({ name: "read_document_xml", arguments: { document: "/tmp/window/tab-invoice.xml" } }));
  const from = example.indexOf("<cac:InvoiceLine>");
  const to = example.indexOf("</cac:InvoiceLine>") + "</cac:InvoiceLine>".length;
  const big = example.slice(0, from) + example.slice(from, to).repeat(6000) + example.slice(to);
  await opener.callTool({ name: "open_document", arguments: { xml: big, name: "waited-on" } });
  const note = (words) => ({ name: "add_note", arguments: { document: "waited-on", note: words } });
  const slow = await connect("slow");
  const hasty = await connect("hasty");
  const working = [slow.callTool(note("slow one")), slow.callTool(note("slow two"))];
  await new Promise((done) => setTimeout(done, 100));
  // Given up on while it waits behind the slow ones: the client tells the server.
  await assert.rejects(hasty.callTool(note("given up"), undefined, { timeout: 300 }), /timed out/);
  await Promise.all(working);
  // Sent again, it lands once.
  await hasty.callTool(note("sent again"));
  const xml = text(await opener.callTool({ name: "read_document_xml", arguments: { document: "waited-on" } }));
  const count = (words) => xml.split(words).length - 1;
  assert.equal(count("given up"), 0);
  assert.equal(count("sent again"), 1);
  assert.equal(count("slow one"), 1);
  assert.equal(count("slow two"), 1);
  for (const client of [opener, slow, hasty]) await client.close();
});
