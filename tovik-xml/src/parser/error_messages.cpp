#include <tovik_xml/parser/error_messages.hpp>

namespace tovik_xml::parser::error_messages {

std::string_view err_string(std::uint32_t code) {
    switch (code) {
        case 1:
            return "internal error";
        case 4:
            return "Document is empty";
        case 5:
            return "Extra content at the end of the document";
        case 6:
            return "CharRef: invalid hexadecimal value";
        case 7:
            return "CharRef: invalid decimal value";
        case 8:
            return "CharRef: invalid value";
        case 9:
            return "Invalid character";
        case 18:
            return "PEReference at end of document";
        case 19:
            return "PEReference in prolog";
        case 20:
            return "PEReference in epilog";
        case 21:
            return "PEReference: forbidden within markup decl in internal subset";
        case 23:
            return "EntityRef: expecting ';'";
        case 24:
            return "PEReference: no name";
        case 25:
            return "PEReference: expecting ';'";
        case 32:
            return "Unsupported encoding";
        case 33:
            return "String not started expecting ' or \"";
        case 34:
            return "String not closed expecting \" or '";
        case 36:
            return "EntityValue: \" or ' expected";
        case 37:
            return "EntityValue: \" or ' expected";
        case 38:
            return "Unescaped '<' not allowed in attributes values";
        case 39:
            return "AttValue: \" or ' expected";
        case 43:
            return "SystemLiteral \" or ' expected";
        case 44:
            return "Unfinished System or Public ID \" or ' expected";
        case 46:
            return "processing instruction: no target name";
        case 48:
            return "NOTATION: Name expected here";
        case 49:
            return "'>' required to close NOTATION declaration";
        case 50:
            return "'(' required to start ATTLIST enumeration";
        case 51:
            return "')' required to finish ATTLIST enumeration";
        case 52:
            return "MixedContentDecl : '|' or ')*' expected";
        case 54:
            return "ContentDecl : Name or '(' expected";
        case 55:
            return "ContentDecl : ',' '|' or ')' expected";
        case 56:
            return "Text declaration '<?xml' required";
        case 57:
            return "parsing XML declaration: '?>' expected";
        case 59:
            return "XML conditional section not closed";
        case 60:
            return "Content error in the external subset";
        case 61:
            return "DOCTYPE improperly terminated";
        case 62:
            return "Sequence ']]>' not allowed in content";
        case 64:
            return "Invalid PI name";
        case 67:
            return "NmToken expected in ATTLIST enumeration";
        case 69:
            return "MixedContentDecl : '#PCDATA' expected";
        case 70:
            return "SYSTEM or PUBLIC, the URI is missing";
        case 71:
            return "PUBLIC, the Public Identifier is missing";
        case 73:
            return "expected '>'";
        case 74:
            return "EndTag: '</' not found";
        case 75:
            return "expected '='";
        case 78:
            return "standalone accepts only 'yes' or 'no'";
        case 79:
            return "Invalid XML encoding name";
        case 80:
            return "Comment must not contain '--' (double-hyphen)";
        case 81:
            return "Invalid bytes in character encoding";
        case 82:
            return "external parsed entities cannot be standalone";
        case 83:
            return "XML conditional section '[' expected";
        case 84:
            return "Entity value required";
        case 85:
            return "chunk is not well balanced";
        case 86:
            return "extra content at the end of well balanced chunk";
        case 88:
            return "PEReferences forbidden in internal subset";
        case 89:
            return "Detected an entity reference loop";
        case 92:
            return "Fragment not allowed";
        case 95:
            return "conditional section INCLUDE or IGNORE keyword expected";
        case 96:
            return "Malformed declaration expecting version";
        case 110:
            return "Name too long";
        case 114:
            return "Resource limit exceeded";
        case 115:
            return "Invalid argument";
        case 116:
            return "Out of system resources";
        case 117:
            return "Invalid redeclaration of predefined entity";
        case 118:
            return "Content error in the internal subset";
        default:
            break;
    }
    static constexpr std::string_view IO[] = {"Unknown IO error",
                                              "Permission denied",
                                              "Resource temporarily unavailable",
                                              "Bad file descriptor",
                                              "Bad message",
                                              "Resource busy",
                                              "Operation canceled",
                                              "No child processes",
                                              "Resource deadlock avoided",
                                              "Domain error",
                                              "File exists",
                                              "Bad address",
                                              "File too large",
                                              "Operation in progress",
                                              "Interrupted function call",
                                              "Invalid argument",
                                              "Input/output error",
                                              "Is a directory",
                                              "Too many open files",
                                              "Too many links",
                                              "Inappropriate message buffer length",
                                              "Filename too long",
                                              "Too many open files in system",
                                              "No such device",
                                              "No such file or directory",
                                              "Exec format error",
                                              "No locks available",
                                              "Not enough space",
                                              "No space left on device",
                                              "Function not implemented",
                                              "Not a directory",
                                              "Directory not empty",
                                              "Not supported",
                                              "Inappropriate I/O control operation",
                                              "No such device or address",
                                              "Operation not permitted",
                                              "Broken pipe",
                                              "Result too large",
                                              "Read-only file system",
                                              "Invalid seek",
                                              "No such process",
                                              "Operation timed out",
                                              "Improper link",
                                              "Attempt to load network entity",
                                              "encoder error",
                                              "flush error",
                                              "write error",
                                              "no input",
                                              "buffer full",
                                              "loading error",
                                              "not a socket",
                                              "already connected",
                                              "connection refused",
                                              "unreachable network",
                                              "address in use",
                                              "already in use",
                                              "unknown address family",
                                              "unsupported protocol"};
    static_assert(sizeof(IO) / sizeof(IO[0]) == 58);
    if (code >= 1500 && code <= 1557) return IO[code - 1500];
    return "Unregistered error message";
}

}  // namespace tovik_xml::parser::error_messages
