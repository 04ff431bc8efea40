// A scripted agent session through the official SDK client against the
// fixture server: open, edit, validate, save, close, reopen, export and
// replay. FIXTURE: the fixture program; NODE_MODULES: where the SDK is;
// SAMPLES: the directory of the published sample invoices.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import path from "node:path";
import os from "node:os";
import { existsSync, mkdtempSync, copyFileSync, readFileSync, writeFileSync, appendFileSync, statSync, chmodSync, rmSync } from "node:fs";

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

test("an edit that breaks a rule is refused with the rule named; a raw write lists what it broke", { skip }, async () => {
  await ok("open_document", { path: path.join(home, "ubl.xml"), name: "checked" });
  const text = (await ok("read_document_xml", { document: "checked" })).content[0].text;
  const refused = await call("set_line_vat", { document: "checked", line: "1", category_code: "E", rate: "0" });
  assert.ok(refused.isError, refused.content[0].text);
  assert.match(refused.content[0].text, /BR-E-10/);
  assert.equal((await ok("read_document_xml", { document: "checked" })).content[0].text, text);
  const raw = await ok("set_field", { document: "checked", key: "/BT-5", text: "ZZZ" });
  assert.match(raw.content[0].text, /Broken, and written anyway\n  BR-/);
  assert.notEqual((await ok("read_document_xml", { document: "checked" })).content[0].text, text);
  await ok("close_document", { document: "checked", force: true });
});

// An outside reader of PDFs: its output, or null when it is not installed.
function oracle(program, args) {
  const run = spawnSync(program, args, { encoding: "latin1" });
  if (run.error?.code === "ENOENT") return null;
  return run;
}

for (const [file, name] of [["ubl.xml", "pu"], ["cii.xml", "pc"]]) {
  test(`${file} printed: the PDF carries the XML, takes edits, saves in place and reopens byte for byte`, { skip }, async () => {
    const pdf = path.join(home, `${name}.pdf`);
    await ok("open_document", { path: path.join(home, file), name: `${name}-source` });
    const printed = await ok("render_pdf", { document: `${name}-source`, path: pdf });
    assert.equal(printed.structuredContent.path, pdf);
    assert.equal(printed.structuredContent.size, statSync(pdf).size);

    await ok("open_document", { path: pdf, name });
    assert.match((await ok("document_diff", { document: name })).content[0].text, /\nNothing differs\.$/);
    await ok("set_invoice_number", { document: name, number: `P-${name}-1` });
    await ok("set_buyer_name", { document: name, name: "Käuferin des Drucks" });
    await ok("set_buyer_reference", { document: name, buyer_reference: "Druck 7" });
    const diff = (await ok("document_diff", { document: name })).structuredContent;
    assert.equal(diff.commands, 3);
    assert.deepEqual(diff.changes.map((c) => c.id).sort(), ["BT-1", "BT-10", "BT-44"]);
    await ok("validate_document", { document: name });
    const text = (await ok("read_document_xml", { document: name })).content[0].text;
    await ok("save_document", { document: name });

    const detached = path.join(home, `${name}-detached.xml`);
    const detach = oracle("pdfdetach", ["-save", "1", "-o", detached, pdf]);
    if (detach) {
      assert.equal(detach.status, 0, detach.stderr);
      assert.equal(readFileSync(detached, "utf8"), text);
    }
    const check = oracle("qpdf", ["--check", pdf]);
    if (check) assert.equal(check.status, 0, check.stdout + check.stderr);

    await ok("close_document", { document: name });
    await ok("open_document", { path: pdf, name });
    assert.equal((await ok("read_document_xml", { document: name })).content[0].text, text);
    const page = await ok("render_page", { document: name, scale: 0.5 });
    assert.equal(page.content[1].type, "image");
    assert.equal(page.content[1].mimeType, "image/png");
    assert.equal(page.structuredContent.size, Buffer.from(page.content[1].data, "base64").length);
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
  await ok("open_document", { path: path.join(home, "cii.xml"), name: "read-table" });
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
    ["read_field", { document: "read-table", term: "BT-1" }, true],
    ["read_field", { document: "read-table" }, false],
    ["read_field", { document: "read-table", term: "BT-1", all: true }, false],
    ["term_info", { term: "BG-25" }, true],
    ["term_info", {}, false],
    ["code_list", { term: "BT-5", code: "EUR", search: "euro" }, true],
    ["code_list", { term: "BT-5", limit: 3 }, false],
    ["explain_amount", { document: "read-table", term: "BT-112" }, true],
    ["explain_amount", { term: "BT-112" }, false],
    ["document_diff", { document: "read-table" }, true],
    ["document_diff", { document: "read-table", since: 1 }, false],
    ["list_print_templates", {}, true],
    ["list_print_templates", { verbose: true }, false],
    ["render_pdf", { document: "read-table", template: "minimal", fields: { accent: "#1f4b99" }, bytes: true }, true],
    ["render_pdf", { template: "klassisch", bytes: true }, false],
    ["render_pdf", { document: "read-table", bytes: true, open: true }, false],
    ["render_page", { document: "read-table", page: 0, scale: 0.25 }, true],
    ["render_page", { document: "read-table", zoom: 2 }, false],
  ];
  for (const [name, args, valid] of cases) {
    assert.ok(validators[name], name);
    assert.equal(validators[name](args), valid, `ajv on ${name} ${JSON.stringify(args)}`);
    const result = await call(name, args);
    assert.equal(!result.isError, valid, `${name} ${JSON.stringify(args)}: ${result.content[0].text}`);
  }
});

// The example invoice with its note written as `note` stands in XML.
function withNote(note) {
  const xml = readFileSync(path.join(process.env.SAMPLES, "cen-en16931/ubl/examples/ubl-tc434-example9.xml"), "utf8");
  return xml.replace(/<cbc:Note>[\s\S]*?<\/cbc:Note>/, `<cbc:Note>${note}</cbc:Note>`);
}

// The same invoice with `count` lines that lack an item name and give a unit
// no code list holds, and a UUID: errors, a warning, errors, in the order
// the checks find them.
function mixedSeverities(count) {
  const xml = withNote("n");
  const begin = xml.indexOf("<cac:InvoiceLine>");
  const end = xml.indexOf("</cac:InvoiceLine>") + "</cac:InvoiceLine>".length;
  const line = xml.slice(begin, end).replace(/<cbc:Name>[^<]*<\/cbc:Name>/, "").replace(/unitCode="[^"]*"/g, 'unitCode="NO-UNIT"');
  let lines = "";
  for (let i = 1; i <= count; ++i) lines += line.replace("<cbc:ID>1</cbc:ID>", `<cbc:ID>${i}</cbc:ID>`);
  return (xml.slice(0, begin) + lines + xml.slice(end)).replace("<cbc:ID>20150483</cbc:ID>", "<cbc:ID>20150483</cbc:ID><cbc:UUID>u-1</cbc:UUID>");
}

test("what the answers say of long values, pages of findings, numbers and saves is so", { skip }, async () => {
  // A long value is marked as cut in the data; two that differ late are shown apart.
  const noted = path.join(home, "noted.xml");
  writeFileSync(noted, withNote("x".repeat(600) + "1" + "y".repeat(99)));
  await ok("open_document", { path: noted, name: "noted" });
  const read = (await ok("read_field", { document: "noted", term: "BT-22" })).structuredContent;
  const [value] = read.occurrences[0].values;
  assert.deepEqual([value.cut, value.characters, value.text], [true, 700, "x".repeat(500)]);
  await ok("set_field", { document: "noted", key: read.occurrences[0].key, text: "x".repeat(600) + "2" + "y".repeat(99) });
  const [change] = (await ok("document_diff", { document: "noted" })).structuredContent.changes;
  assert.notDeepEqual(change.before, change.after);
  assert.ok(change.before[0].text.includes("1") && change.after[0].text.includes("2"), JSON.stringify(change));

  // Whole is byte for byte.
  await ok("open_document", { xml: withNote("ends in a blank "), name: "blank" });
  const whole = (await ok("read_field", { document: "blank", term: "BT-22", whole: true })).content[0].text;
  assert.equal(whole.slice(whole.indexOf("\n") + 1), "ends in a blank ");

  // Pages 1 and 101 name the same findings in the text and the data.
  const mixed = path.join(home, "mixed.xml");
  writeFileSync(mixed, mixedSeverities(150));
  await ok("open_document", { path: mixed, name: "mixed" });
  const place = (line) => (line.endsWith("]") ? line.slice(line.lastIndexOf("  [") + 3, -1) : "");
  const named = (answer) =>
    [...answer.content[0].text.matchAll(/^  (Error|Warning|Info) (\S+) .*$/gm)].map((m) => `${m[1].toLowerCase()} ${m[2]} ${place(m[0])}`).sort();
  const data = (answer) => answer.structuredContent.report.issues.map((i) => `${i.severity} ${i.rule ?? "—"} ${i.location ?? ""}`).sort();
  let warned = false;
  for (const [tool, args] of [["validate_document", { document: "mixed" }], ["validate_file", { path: mixed }]]) {
    for (const from of [1, 101]) {
      const answer = await ok(tool, { ...args, pdfa: false, from });
      assert.equal(named(answer).length, 100, tool);
      assert.deepEqual(data(answer), named(answer), `${tool} from ${from}`);
      warned = warned || named(answer).some((n) => n.startsWith("warning"));
      if (from === 1) assert.match(answer.content[0].text, new RegExp(`\`${tool}\` with \`from\` 101 gives the next\\.`));
    }
  }
  assert.ok(warned);

  // Numbers are cited as sent.
  assert.match((await ok("validate_document", { document: "mixed", pdfa: false, from: 1e308 })).content[0].text, /`from` 1e\+308 lies past the last\./);
  assert.match((await ok("render_page", { document: "blank", scale: 0.25, page: 1e308 })).content[0].text, /\n`page` 1e\+308 was asked for; this document is set on /);

  // A PDF saved under an XML name says it wrote a PDF.
  const hybrid = path.join(home, "hybrid.pdf");
  await ok("render_pdf", { document: "blank", path: hybrid });
  await ok("open_document", { path: hybrid, name: "hybrid" });
  await ok("set_invoice_number", { document: "hybrid", number: "H-1" });
  const target = path.join(home, "hybrid-copy.xml");
  assert.equal((await ok("save_document", { document: "hybrid", path: target })).content[0].text, `hybrid written as a PDF (its invoice replaced) to ${target}.`);
  assert.ok(readFileSync(target, "latin1").startsWith("%PDF-"));

  // A file changed under a document: by another copy in this session, then by another program.
  const shared = path.join(home, "t.xml");
  writeFileSync(shared, withNote("n"));
  await ok("open_document", { path: shared, name: "t" });
  await ok("open_document", { path: shared, name: "t-copy" });
  await ok("set_invoice_number", { document: "t-copy", number: "C-1" });
  await ok("save_document", { document: "t-copy" });
  await ok("set_invoice_number", { document: "t", number: "T-1" });
  const byCopy = await call("save_document", { document: "t" });
  assert.ok(byCopy.isError);
  assert.ok(byCopy.content[0].text.startsWith(`${shared} was changed since the document \`t\` was read or saved here: \`t-copy\`, another copy of the file in this session, saved it there since`), byCopy.content[0].text);
  appendFileSync(shared, "<!-- theirs -->");
  const byOther = await call("save_document", { document: "t" });
  assert.ok(byOther.content[0].text.startsWith(`${shared} was changed by another program since the document \`t\` was read or saved here, so it was not written over.`), byOther.content[0].text);
  assert.match(readFileSync(shared, "utf8"), /C-1/);
});
