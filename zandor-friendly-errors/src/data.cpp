#include <zandor_friendly_errors/data.hpp>

#include <algorithm>
#include <tuple>

namespace zandor_friendly_errors::data {

namespace {

// The rows written so far; each key once, in the table's order.
constexpr Row ROWS[] = {
    {"ISO_19005_1",
     "6.1.3",
     {"Diese Datei ist verschlüsselt. Der Trailer enthält einen Verschlüsselungseintrag.",
      "Ohne das Passwort kann der Empfänger den Anhang nicht öffnen. Archive lehnen verschlüsselte "
      "Dateien ab, weil "
      "sie später unlesbar werden können.",
      "Erzeugen Sie die Datei neu, ohne Passwortschutz und ohne Verschlüsselung.",
      "CosTrailer: isEncrypted darf nicht true sein; der Trailer darf den Schlüssel /Encrypt nicht "
      "enthalten.",
      0, 1},
     {"This file is encrypted. The trailer contains an encryption entry.",
      "Without the password the recipient cannot open the attachment. Archives reject encrypted "
      "files because they "
      "can become unreadable later.",
      "Recreate the file without password protection and without encryption.",
      "CosTrailer: isEncrypted must not be true; the trailer must not contain the /Encrypt key.", 0,
      1},
     2},
    {"ISO_19005_2",
     "6.2.11.2",
     {"Eine Schrift in der Datei ist nicht als Schrift-Objekt gekennzeichnet.",
      "Anzeigeprogramme laden die Schrift nicht; der Text fehlt oder erscheint in einer "
      "Ersatzschrift.",
      "Erzeugen Sie die Datei neu, sodass jede Schrifttabelle den Typ Font trägt. Das muss das "
      "Programm erledigen, "
      "das die PDF-Datei schreibt.",
      "PDFont: der Eintrag Type muss den Wert Font haben.", 0, 0},
     {"A font in the file is not marked as a font object.",
      "Viewers cannot load the font, so the text goes missing or falls back to a substitute "
      "typeface.",
      "Regenerate the file so every font dictionary has Type set to Font. That correction has to "
      "come from the "
      "program that writes the PDF.",
      "PDFont: the Type entry must equal Font.", 0, 0},
     1},
    {"ISO_19005_3",
     "6.2.11.2",
     {"Eine Schrift in der Datei ist nicht als Schrift-Objekt gekennzeichnet.",
      "Anzeigeprogramme laden die Schrift nicht; der Text fehlt oder erscheint in einer "
      "Ersatzschrift.",
      "Erzeugen Sie die Datei neu, sodass jede Schrifttabelle den Typ Font trägt. Das muss das "
      "Programm erledigen, "
      "das die PDF-Datei schreibt.",
      "PDFont: der Eintrag Type muss den Wert Font haben.", 0, 0},
     {"A font in the file is not marked as a font object.",
      "Viewers cannot load the font, so the text goes missing or falls back to a substitute "
      "typeface.",
      "Regenerate the file so every font dictionary has Type set to Font. That correction has to "
      "come from the "
      "program that writes the PDF.",
      "PDFont: the Type entry must equal Font.", 0, 0},
     1},
};

auto key_of(const Row& row) { return std::tuple(row.specification, row.clause, row.test_number); }

}  // namespace

std::span<const Row> rows() { return ROWS; }

std::optional<LanguageBlock> look_up(Flavour, const Rule& rule, bool english) {
    const auto key = std::tuple(std::string_view(rule.specification), std::string_view(rule.clause),
                                rule.test_number);
    const auto it = std::lower_bound(std::begin(ROWS), std::end(ROWS), key,
                                     [](const Row& row, const auto& k) { return key_of(row) < k; });
    if (it == std::end(ROWS) || key_of(*it) != key) return std::nullopt;
    return english ? it->english : it->german;
}

}  // namespace zandor_friendly_errors::data
