// Sends one editing command to a window tab through the official MCP client and
// fails unless the window ran it. Usage: node mcp_command.mjs DOCUMENT NUMBER
import assert from "node:assert/strict";
import path from "node:path";

const [document, number] = process.argv.slice(2);
const sdk = path.join(process.env.NODE_MODULES, "@modelcontextprotocol/sdk/dist/esm");
const { Client } = await import(path.join(sdk, "client/index.js"));
const { StreamableHTTPClientTransport } = await import(path.join(sdk, "client/streamableHttp.js"));

const client = new Client({ name: "window-gui-test", version: "1.0.0" });
await client.connect(new StreamableHTTPClientTransport(new URL("http://127.0.0.1:16931/mcp")));
const ran = await client.callTool({ name: "set_invoice_number", arguments: { document, number } });
assert.match(ran.content[0].text, /The window ran it/);
await client.close();
