// The MCP SDK client against the program's window for the wizard's test.
//   node wizard_client.mjs read NAME OUT    the text of the window's document
//                                           named NAME (waits for it) into OUT
//   node wizard_client.mjs validate PATH    fails unless the file is valid
//   node wizard_client.mjs listed NAME      fails unless the window lists NAME
// NODE_MODULES: where the SDK is installed.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";

const [command, subject, out] = process.argv.slice(2);
const sdk = path.join(process.env.NODE_MODULES, "@modelcontextprotocol/sdk/dist/esm");
const { Client } = await import(path.join(sdk, "client/index.js"));
const { StreamableHTTPClientTransport } = await import(path.join(sdk, "client/streamableHttp.js"));
const client = new Client({ name: "wizard-gui", version: "1.0.0" });
await client.connect(new StreamableHTTPClientTransport(new URL("http://127.0.0.1:16931/mcp")));
const text = async (name, args) => {
  const r = await client.callTool({ name, arguments: args });
  return r.content.map((c) => c.text).join("\n");
};
const listedAs = async (name) => {
  let listed = "";
  for (let i = 0; i < 40 && !listed.includes(name); ++i) {
    if (i > 0) await new Promise((r) => setTimeout(r, 250));
    listed = await text("list_documents", {});
  }
  assert.ok(listed.includes(name), listed);
  return listed;
};

if (command === "read") {
  console.log(await listedAs(subject));
  const xml = await text("read_document_xml", { document: subject });
  assert.match(xml, /<Invoice /, xml.slice(0, 400));
  fs.writeFileSync(out, xml.slice(xml.indexOf("<?xml")));
} else if (command === "validate") {
  const report = await text("validate_file", { path: subject });
  console.log(report);
  assert.match(report, /^Valid\./m, report);
  assert.match(report, /^XSD: passed/m, report);
  assert.match(report, /^Schematron \(en16931-ubl\): passed/m, report);
} else if (command === "listed") {
  console.log(await listedAs(subject));
}
await client.close();
