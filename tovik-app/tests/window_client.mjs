// The official MCP client against the program's server: the tools are listed,
// the window's tab is named, and a command sent to the tab comes back ran.
import assert from "node:assert/strict";
import path from "node:path";

const sdk = path.join(process.env.NODE_MODULES, "@modelcontextprotocol/sdk/dist/esm");
const { Client } = await import(path.join(sdk, "client/index.js"));
const { StreamableHTTPClientTransport } = await import(path.join(sdk, "client/streamableHttp.js"));

const client = new Client({ name: "window-test", version: "1.0.0" });
await client.connect(new StreamableHTTPClientTransport(new URL("http://127.0.0.1:16931/mcp")));
const { tools } = await client.listTools();
const names = tools.map((t) => t.name);
assert.ok(names.includes("set_invoice_number"), "the editing actions are tools");
if (names.includes("list_documents")) {
  const listed = await client.callTool({ name: "list_documents", arguments: {} });
  assert.match(listed.content[0].text, /12115118/);
  console.log("list_documents names the tab");
} else {
  console.log("list_documents is not served yet");
}
// The after-change check runs in the program: an exempt line without an
// exempt breakdown entry is refused with the rule named, and the tab's text
// stays as it was.
const before = await client.callTool({ name: "read_document_xml", arguments: { document: "12115118" } });
assert.ok(!before.isError, before.content[0].text);
const refused = await client.callTool({
  name: "set_line_vat",
  arguments: { document: "12115118", line: "1", category_code: "E", rate: "0" },
});
assert.ok(refused.isError, refused.content[0].text);
assert.match(refused.content[0].text, /BR-E-10/);
const after = await client.callTool({ name: "read_document_xml", arguments: { document: "12115118" } });
assert.equal(after.content[0].text, before.content[0].text);
console.log("a command that breaks a rule came back refused with the rule named");
const ran = await client.callTool({ name: "set_invoice_number", arguments: { document: "12115118", number: "GUI-1" } });
assert.match(ran.content[0].text, /The window ran it/);
console.log("a command sent to the tab came back ran");
await client.close();
