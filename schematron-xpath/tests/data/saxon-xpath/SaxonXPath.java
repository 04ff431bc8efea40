// Evaluates every case of cases.txt with Saxon-HE's XPath compiler, each
// expression compiled and run on its own with the sample document node as
// context item, and prints one line per case:
//   items joined by " | " (a node as its path(), an atomic value as its type
//   and string value), "EMPTY", or "ERR <code>".
// Run: java -Duser.timezone=UTC -cp Saxon-HE.jar SaxonXPath.java CASES SAMPLES_DIR

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

import javax.xml.transform.stream.StreamSource;

import net.sf.saxon.s9api.*;

public class SaxonXPath {
    static final String[][] NAMESPACES = {
        {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"},
        {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
        {"ubl", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"},
        {"cn", "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"},
        {"rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
        {"ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
        {"udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"},
        {"qdt", "urn:un:unece:uncefact:data:standard:QualifiedDataType:100"},
    };
    static final String[] DOCUMENTS = {
        "ubl", "cen-en16931/ubl/examples/ubl-tc434-example1.xml",
        "cii", "cen-en16931/cii/examples/CII_example1.xml",
        "peppol", "peppol-bis-billing-3/examples/base-example.xml",
    };
    static final String[] TYPES = {
        "integer", "decimal", "double", "float", "boolean", "untypedAtomic", "anyURI", "string",
        "dateTime", "date", "time", "yearMonthDuration", "dayTimeDuration", "duration",
        "gYearMonth", "gYear", "gMonthDay", "gMonth", "gDay", "hexBinary", "base64Binary", "QName",
    };

    public static void main(String[] args) throws Exception {
        Processor processor = new Processor(false);
        XPathCompiler compiler = processor.newXPathCompiler();
        compiler.setLanguageVersion("3.1");
        for (String[] ns : NAMESPACES) compiler.declareNamespace(ns[0], ns[1]);
        StringBuilder types = new StringBuilder();
        for (String t : TYPES) types.append("if (. instance of xs:").append(t).append(") then 'xs:").append(t).append("' else ");
        types.append("'other'");
        XPathSelector typeOf = compiler.compile(types.toString()).load();
        XPathSelector pathOf = compiler.compile("path(.)").load();

        DocumentBuilder builder = processor.newDocumentBuilder();
        Map<String, XdmNode> documents = new HashMap<>();
        for (int i = 0; i < DOCUMENTS.length; i += 2) {
            documents.put(DOCUMENTS[i], builder.build(new StreamSource(new File(args[1], DOCUMENTS[i + 1]))));
        }
        List<String> lines = Files.readAllLines(Path.of(args[0]), StandardCharsets.UTF_8);
        StringBuilder out = new StringBuilder();
        for (String line : lines) {
            if (line.isEmpty()) continue;
            int tab = line.indexOf('\t');
            XdmNode doc = documents.get(line.substring(0, tab));
            String expr = line.substring(tab + 1);
            String result;
            try {
                XPathSelector s = compiler.compile(expr).load();
                s.setContextItem(doc);
                XdmValue value = s.evaluate();
                if (value.size() == 0) {
                    result = "EMPTY";
                } else {
                    StringBuilder items = new StringBuilder();
                    for (XdmItem item : value) {
                        if (items.length() > 0) items.append(" | ");
                        if (item.isAtomicValue()) {
                            typeOf.setContextItem(item);
                            items.append(typeOf.evaluateSingle().getStringValue()).append(' ').append(item.getStringValue());
                        } else {
                            pathOf.setContextItem(item);
                            items.append(pathOf.evaluateSingle().getStringValue());
                        }
                    }
                    result = items.toString();
                }
            } catch (SaxonApiException e) {
                QName code = e.getErrorCode();
                result = "ERR " + (code == null ? "unknown" : code.getLocalName());
            }
            out.append(result.replace("\n", "\\n").replace("\r", "\\r").replace("\t", "\\t")).append('\n');
        }
        System.out.print(out);
    }
}
