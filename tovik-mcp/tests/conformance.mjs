// The MCP conformance suite's server scenarios against the fixture server.
// The suite needs Node 22 (npm `node@22`); without it the test is skipped.
import { spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

const SKIP = 77;
const modules = process.env.NODE_MODULES ?? "";
const node22 = path.join(modules, "node/bin/node");
const suite = path.join(modules, "@modelcontextprotocol/conformance/dist/index.js");
if (!existsSync(node22) || !existsSync(suite)) {
  console.log("skipped: the conformance suite or Node 22 (npm node@22) is not installed");
  process.exit(SKIP);
}

// Scenarios a server with tools only must pass.
const APPLY = [
  "server-initialize",
  "ping",
  "tools-list",
  "server-sse-polling",
  "server-sse-multiple-streams",
  "dns-rebinding-protection",
];
// Scenarios left out, with the reason.
const LEFT_OUT = {
  "logging-set-level": "needs logging",
  "completion-complete": "needs completions",
  "tools-call-simple-text": "calls the suite's own test tool",
  "tools-call-image": "calls the suite's own test tool",
  "tools-call-audio": "calls the suite's own test tool",
  "tools-call-embedded-resource": "needs resources and the suite's own test tool",
  "tools-call-mixed-content": "needs resources and the suite's own test tool",
  "tools-call-with-logging": "needs logging",
  "tools-call-error": "calls the suite's own test tool",
  "tools-call-with-progress": "needs progress notifications from the suite's own test tool",
  "tools-call-sampling": "needs sampling",
  "tools-call-elicitation": "needs elicitation",
  "json-schema-2020-12": "lists the suite's own test tool",
  "elicitation-sep1034-defaults": "needs elicitation",
  "elicitation-sep1330-enums": "needs elicitation",
  "resources-list": "needs resources",
  "resources-read-text": "needs resources",
  "resources-read-binary": "needs resources",
  "resources-templates-read": "needs resources",
  "resources-subscribe": "needs resources",
  "resources-unsubscribe": "needs resources",
  "prompts-list": "needs prompts",
  "prompts-get-simple": "needs prompts",
  "prompts-get-with-args": "needs prompts",
  "prompts-get-embedded-resource": "needs prompts and resources",
  "prompts-get-with-image": "needs prompts",
};

// Every scenario the suite offers must be either run or left out with a reason.
const listed = spawnSync(node22, [suite, "list", "--server"], { encoding: "utf8" }).stdout;
const offered = [...listed.matchAll(/^\s*- ([a-z0-9-]+)/gm)].map((m) => m[1]);
const unplaced = offered.filter((s) => !APPLY.includes(s) && !(s in LEFT_OUT));
if (offered.length === 0 || unplaced.length > 0) {
  console.error(`scenarios neither run nor left out: ${unplaced.join(", ") || "(none listed)"}`);
  process.exit(1);
}

const fixture = spawn(process.env.FIXTURE, ["--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
const [chunk] = await once(fixture.stdout, "data");
const url = `http://127.0.0.1:${parseInt(chunk.toString(), 10)}/mcp`;
const out = mkdtempSync(path.join(tmpdir(), "tovik-mcp-conformance-"));
let passedScenarios = 0;
let passedChecks = 0;
const failures = [];
try {
  for (const scenario of APPLY) {
    spawnSync(node22, [suite, "server", "--url", url, "--scenario", scenario, "-o", out], { encoding: "utf8" });
    const dir = readdirSync(out).find((d) => d.startsWith(`server-${scenario}-`));
    const checks = dir ? JSON.parse(readFileSync(path.join(out, dir, "checks.json"), "utf8")) : null;
    const bad = checks ? checks.filter((c) => c.status === "FAILURE") : [{ id: "no result" }];
    if (bad.length > 0) failures.push(`${scenario}: ${bad.map((c) => c.id).join(", ")}`);
    else passedScenarios += 1;
    passedChecks += checks ? checks.filter((c) => c.status === "SUCCESS").length : 0;
  }
} finally {
  fixture.kill();
  rmSync(out, { recursive: true, force: true });
}
console.log(`[ summary ] conformance: ${passedScenarios} of ${APPLY.length} applicable scenarios passed ` +
  `(${passedChecks} checks); ${Object.keys(LEFT_OUT).length} of ${offered.length} left out`);
for (const [scenario, why] of Object.entries(LEFT_OUT)) console.log(`  left out ${scenario}: ${why}`);
if (failures.length > 0) {
  console.error(failures.join("\n"));
  process.exit(1);
}
