// The texts by their English source, whatever Qt class asks: the same word
// reads the same in every one of Qt's dialogs.
#include "ui/core/SlovenianQtTexts.h"

#include <QHash>

namespace gibomer {

namespace {

const QHash<QString, QString>& texts()
{
    static const QHash<QString, QString> table = [] {
        const std::pair<const char*, const char*> pairs[] = {
            // Standard buttons and common commands.
            {"OK", "V redu"},
            {"&OK", "&V redu"},
            {"Cancel", "Prekliči"},
            {"&Cancel", "&Prekliči"},
            {"Close", "Zapri"},
            {"&Close", "&Zapri"},
            {"Save", "Shrani"},
            {"&Save", "&Shrani"},
            {"Save All", "Shrani vse"},
            {"Open", "Odpri"},
            {"&Open", "&Odpri"},
            {"&Choose", "&Izberi"},
            {"Yes", "Da"},
            {"&Yes", "&Da"},
            {"No", "Ne"},
            {"&No", "&Ne"},
            {"Yes to &All", "Da za &vse"},
            {"N&o to All", "N&e za vse"},
            {"Abort", "Prekini"},
            {"Retry", "Poskusi znova"},
            {"Ignore", "Prezri"},
            {"Apply", "Uporabi"},
            {"Reset", "Ponastavi"},
            {"Restore Defaults", "Obnovi privzete"},
            {"Discard", "Zavrzi"},
            {"Close without Saving", "Zapri brez shranjevanja"},
            {"Help", "Pomoč"},
            {"&Help", "&Pomoč"},
            {"Options", "Možnosti"},
            {"&Undo", "&Razveljavi"},
            {"&Redo", "&Uveljavi"},
            {"Cu&t", "&Izreži"},
            {"&Copy", "&Kopiraj"},
            {"&Paste", "&Prilepi"},
            {"Delete", "Izbriši"},
            {"&Delete", "&Izbriši"},
            {"&Select All", "Izberi &vse"},
            {"Select All", "Izberi vse"},
            // File dialog.
            {"Look in:", "Išči v:"},
            {"File &name:", "&Ime datoteke:"},
            {"Files of type:", "Vrsta datotek:"},
            {"Directory:", "Mapa:"},
            {"Back", "Nazaj"},
            {"Forward", "Naprej"},
            {"Parent Directory", "Nadrejena mapa"},
            {"Create New Folder", "Ustvari novo mapo"},
            {"&New Folder", "&Nova mapa"},
            {"New Folder", "Nova mapa"},
            {"List View", "Seznam"},
            {"Detail View", "Podroben pogled"},
            {"&Rename", "P&reimenuj"},
            {"Show &hidden files", "Pokaži &skrite datoteke"},
            {"Recent Places", "Nedavna mesta"},
            {"Save As", "Shrani kot"},
            {"Find Directory", "Poišči mapo"},
            {"Show ", "Pokaži stolpec "},
            {"Show Details...", "Pokaži podrobnosti ..."},
            {"Hide Details...", "Skrij podrobnosti ..."},
            {"Computer", "Računalnik"},
            {"My Computer", "Moj računalnik"},
            {"Name", "Ime"},
            {"Size", "Velikost"},
            {"Type", "Vrsta"},
            {"Kind", "Vrsta"},
            {"Date Modified", "Datum spremembe"},
            {"All Files (*)", "Vse datoteke (*)"},
            {"%1 already exists.\nDo you want to replace it?", "%1 že obstaja.\nAli jo želite zamenjati?"},
            {"%1 already exists.\nDo you want to overwrite it?", "%1 že obstaja.\nAli jo želite prepisati?"},
            {"Are you sure you want to delete '%1'?", "Ali res želite izbrisati »%1«?"},
            // Print dialog and print preview.
            {"Print", "Natisni"},
            {"&Print", "&Natisni"},
            {"Printer", "Tiskalnik"},
            {"&Name:", "&Ime:"},
            {"P&roperties", "&Lastnosti"},
            {"Location:", "Mesto:"},
            {"Type:", "Vrsta:"},
            {"Output &file:", "Izhodna &datoteka:"},
            {"Print to File (PDF)", "Natisni v datoteko (PDF)"},
            {"Print To File ...", "Natisni v datoteko ..."},
            {"Local file", "Lokalna datoteka"},
            {"&Options >>", "&Možnosti >>"},
            {"&Options <<", "&Možnosti <<"},
            {"Print range", "Obseg tiskanja"},
            {"Print all", "Natisni vse"},
            {"Pages from", "Strani od"},
            {"Current Page", "Trenutna stran"},
            {"Selection", "Izbor"},
            {"Output Settings", "Nastavitve izpisa"},
            {"Copies:", "Kopije:"},
            {"Collate", "Zloži po kopijah"},
            {"Reverse", "Obratni vrstni red"},
            {"Color Mode", "Barvni način"},
            {"Color", "Barvno"},
            {"Grayscale", "Sivine"},
            {"Advanced", "Napredno"},
            {"Page Set:", "Nabor strani:"},
            {"Pages per sheet:", "Strani na list:"},
            {"Page order:", "Vrstni red strani:"},
            {"Paper", "Papir"},
            {"Page size:", "Velikost strani:"},
            {"Width:", "Širina:"},
            {"Height:", "Višina:"},
            {"Paper source:", "Vir papirja:"},
            {"Orientation", "Usmerjenost"},
            {"Portrait", "Pokončno"},
            {"Landscape", "Ležeče"},
            {"Reverse landscape", "Obratno ležeče"},
            {"Reverse portrait", "Obratno pokončno"},
            {"Margins", "Robovi"},
            {"top margin", "zgornji rob"},
            {"bottom margin", "spodnji rob"},
            {"left margin", "levi rob"},
            {"right margin", "desni rob"},
            {"None", "Brez"},
            {"Print Preview", "Predogled tiskanja"},
            {"Next page", "Naslednja stran"},
            {"Previous page", "Prejšnja stran"},
            {"First page", "Prva stran"},
            {"Last page", "Zadnja stran"},
            {"Fit width", "Prilagodi širini"},
            {"Fit page", "Prilagodi strani"},
            {"Zoom in", "Povečaj"},
            {"Zoom out", "Pomanjšaj"},
            {"Show single page", "Pokaži eno stran"},
            {"Show facing pages", "Pokaži sosednji strani"},
            {"Show overview of all pages", "Pokaži vse strani"},
            {"Page setup", "Nastavitev strani"},
            {"Page Setup", "Nastavitev strani"},
            // Colour and font dialogs of the notes editor.
            {"Select Color", "Izberite barvo"},
            {"&Basic colors", "&Osnovne barve"},
            {"&Custom colors", "&Barve po meri"},
            {"&Add to Custom Colors", "&Dodaj med barve po meri"},
            {"&Pick Screen Color", "&Vzemi barvo z zaslona"},
            {"Hu&e:", "&Odtenek:"},
            {"&Sat:", "&Nasičenost:"},
            {"&Val:", "&Svetlost:"},
            {"&Red:", "&Rdeča:"},
            {"&Green:", "&Zelena:"},
            {"Bl&ue:", "&Modra:"},
            {"A&lpha channel:", "&Prosojnost:"},
            {"&HTML:", "&HTML:"},
            {"Select Font", "Izberite pisavo"},
            {"&Font", "&Pisava"},
            {"Font st&yle", "&Slog pisave"},
            {"&Size", "&Velikost"},
            {"Effects", "Učinki"},
            {"Stri&keout", "Pr&ečrtano"},
            {"&Underline", "P&odčrtano"},
            {"Sample", "Vzorec"},
            {"Wr&iting System", "Sistem &pisave"},
        };
        QHash<QString, QString> hash;
        for (const auto& [source, text] : pairs)
            hash.insert(QString::fromUtf8(source), QString::fromUtf8(text));
        return hash;
    }();
    return table;
}

} // namespace

QString SlovenianQtTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    // Only Qt's own classes: the program's texts are Slovenian already.
    if (!context || context[0] != 'Q')
        return {};
    return texts().value(QString::fromUtf8(sourceText));
}

} // namespace gibomer
