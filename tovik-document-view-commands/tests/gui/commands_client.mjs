// The MCP SDK client against the program's window: the command typed into the
// console has run in the tab, and a command sent over MCP runs in the same log.
// NODE_MODULES: where the SDK is installed; DOCUMENT: the open document's name.
import assert from "node:assert/strict";
import path from "node:path";

const sdk = path.join(process.env.NODE_MODULES, "@modelcontextprotocol/sdk/dist/esm");
const { Client } = await import(path.join(sdk, "client/index.js"));
const { StreamableHTTPClientTransport } = await import(path.join(sdk, "client/streamableHttp.js"));
const client = new Client({ name: "commands-gui", version: "1.0.0" });
await client.connect(new StreamableHTTPClientTransport(new URL("http://127.0.0.1:16931/mcp")));
const text = async (name, args) => {
  const r = await client.callTool({ name, arguments: args });
  return r.content.map((c) => c.text).join("\n");
};

// The console's command ran on the UI thread and is counted from the tab's log;
// the listing may lag a frame.
let listed = "";
for (let i = 0; i < 20 && !/E2E-1 \(in a tab of the window, unsaved, 1 command\)/.test(listed); ++i) {
  if (i > 0) await new Promise((r) => setTimeout(r, 250));
  listed = await text("list_documents", {});
}
assert.match(listed, /E2E-1 \(in a tab of the window, unsaved, 1 command\)/, listed);
const ran = await text("set_invoice_number", { document: process.env.DOCUMENT, number: "MCP-7" });
assert.match(ran, /The window ran it, in its own log\./, ran);
const xml = await text("read_document_xml", { document: process.env.DOCUMENT });
assert.match(xml, /<cbc:ID>MCP-7<\/cbc:ID>/);
console.log("the console's command and the MCP command ran in the tab");
await client.close();
