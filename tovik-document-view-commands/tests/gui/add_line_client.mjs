// The MCP SDK client against the program's window: an add_line whose line
// breaks a business rule (category S at rate 0) reaches the tab's commands
// view, which refuses it with the rule named; the document keeps its text.
// NODE_MODULES: where the SDK is installed; DOCUMENT: the open document's name.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";

const sdk = path.join(process.env.NODE_MODULES, "@modelcontextprotocol/sdk/dist/esm");
const { Client } = await import(path.join(sdk, "client/index.js"));
const { StreamableHTTPClientTransport } = await import(path.join(sdk, "client/streamableHttp.js"));
const client = new Client({ name: "add-line-gui", version: "1.0.0" });
await client.connect(new StreamableHTTPClientTransport(new URL("http://127.0.0.1:16931/mcp")));
const call = async (name, args) => {
  const r = await client.callTool({ name, arguments: args });
  return { error: r.isError === true, text: r.content.map((c) => c.text).join("\n") };
};

const document = process.env.DOCUMENT;
const before = (await call("read_document_xml", { document })).text;
const added = await call("add_line", {
  document,
  identifier: "21",
  name: "Chair",
  quantity: "1",
  unit: "C62",
  net_price: "10",
  vat_category: "S",
  vat_rate: "0",
});
assert.ok(added.error, `the line was not refused: ${added.text}`);
assert.match(added.text, /BR-[A-Z0-9-]+/, `no rule named: ${added.text}`);
console.log(added.text.split("\n")[0]);
const after = (await call("read_document_xml", { document })).text;
assert.equal(after, before, "the document's text changed");
assert.equal(fs.readFileSync(document, "utf8"), fs.readFileSync(process.env.SAMPLE, "utf8"));
console.log("the add_line was refused with its rule named and the text is unchanged");
await client.close();
