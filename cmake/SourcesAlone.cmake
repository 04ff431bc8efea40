# Library sources are compiled in batches of sixteen (they share the standard
# library, fmt and the library's own headers, so each batch parses those once).
# A file here is kept from those batches: a name it keeps to itself (in an
# anonymous namespace or static) is also one another file of the same library
# keeps to itself in the same namespace, or one that another file brings in
# with a using-directive, or a header of the library declares. Named as
# `<path>:<set>` it shares batches of its own with the library's other files
# of that set; else it is compiled on its own.
set(TOVIK_SOURCES_ALONE
  schematron-engine/src/run.cpp
  schematron-parse/src/load.cpp
  schematron-xpath/src/eval/ebv.cpp
  schematron-xpath/src/functions/datetime.cpp
  schematron-xpath/src/functions/documents.cpp
  schematron-xpath/src/functions/format.cpp
  schematron-xpath/src/functions/node.cpp
  schematron-xpath/src/functions/numeric.cpp
  schematron-xpath/src/functions/qname.cpp
  schematron-xpath/src/functions/regex.cpp
  schematron-xpath/src/functions/sequence.cpp
  schematron-xpath/src/functions/string.cpp
  tovik-document-view-commands/src/digest.cpp
  tovik-document-view-form/src/form.cpp
  tovik-einvoice-edit/tovik-format-en16931/cii/src/cii.cpp
  tovik-einvoice-edit/tovik-format-en16931/ubl/src/detect.cpp
  tovik-xml/src/parser/dtd.cpp:1
  tovik-xml/src/parser/names.cpp:1
  tovik-xml/src/valid.cpp:1
  zandor-expr/src/eval.cpp
  zandor-validation/src/bridge/font/cmap.cpp:1
  zandor-validation/src/bridge/fontprog/glyph_names.cpp:1
  zandor-validation/src/bridge/op/colour.cpp:1
)
