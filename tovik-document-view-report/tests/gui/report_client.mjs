// The MCP SDK client against the program's window: the file saved after the
// fix validates. NODE_MODULES: where the SDK is installed; SAVED: the path.
import assert from "node:assert/strict";
import path from "node:path";

const sdk = path.join(process.env.NODE_MODULES, "@modelcontextprotocol/sdk/dist/esm");
const { Client } = await import(path.join(sdk, "client/index.js"));
const { StreamableHTTPClientTransport } = await import(path.join(sdk, "client/streamableHttp.js"));
const client = new Client({ name: "report-gui", version: "1.0.0" });
await client.connect(new StreamableHTTPClientTransport(new URL("http://127.0.0.1:16931/mcp")));
const r = await client.callTool({ name: "validate_file", arguments: { path: process.env.SAVED } });
const report = r.structuredContent.report;
assert.equal(report.outcome, "ok", JSON.stringify(report.issues));
assert.equal(report.counts.errors, 0);
console.log("the saved file validates");
await client.close();
