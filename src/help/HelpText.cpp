/*
 * Supplies the help of the program's window in Russian and English, and reads a help text of the
 * user's own from a folder. The built-in text is fixed: a locale name is turned into a language,
 * the language picks a numbered list and three sections, and BuiltInHelpText joins them into one
 * string. A help file takes another path: its bytes are tested as UTF-8, decoded as Windows-1251
 * when they fail, and their line breaks made uniform. Both paths return plain strings and neither
 * falls back on the other, so choosing between them is left to the caller. The only lasting state
 * is the two item lists, each built on first use and constant afterwards.
 */
#include "help/HelpText.h"

#include <array>
#include <system_error>

#include "model/FileIo.h"

namespace spriteloom::help {

namespace {

// An item's number is its place in this list plus one, and the text itself relies on it: item 2
// sends the reader to item 15. Inserting or moving an item therefore means renumbering such
// references, the EnglishItems list and the numbers in the picture that PictureNote speaks of. A
// comma ends each item, while the string pieces inside it are joined by the compiler; a comma lost
// between two items would merge them silently and shift all later numbers down by one.
const std::vector<std::string>& RussianItems() {
    // A function-local static is built on the first call, and since C++11 that is done once even
    // when several threads call together. The reference handed out stays valid until the program
    // ends, so callers need no copy.
    static const std::vector<std::string> items = {
        // 1: encoding "Type"
        "Type — тип кодирования кадров. 1 — кнопки, фоны, существа, заклинания в бою и всё прочее; "
        "2 — реки, дороги, тени и туман войны; 3 — объекты на карте приключений; 0 — тайлы земли.",
        // 2: defType "Formats"
        "Formats — тип DEF-файла ($40–$49). Подбирается сам при выборе типа кодирования, его можно "
        "сменить. $42 (Monsters) — существа: для него включается меню Type of monster (пункт 15).",
        // 3: Button5
        "AddSeparator — добавляет разделитель в конец списка. Разделитель закрывает группу кадров: "
        "одна группа — одна анимация (одно действие) в DEF-файле. Сколько разделителей в списке, "
        "показывает Number Separator.",
        // 4: Button2
        "ADD File — добавляет кадры, один или сразу несколько: 256-цветные BMP и PNG с палитрой, а "
        "также полноцветные PNG и BMP (24 и 32 бита), которые переводятся на палитру DEF-файла (см. "
        "«Кадры и просмотр» ниже). Новые файлы встают после выделенных строк в том порядке, в каком "
        "их перечисляет окно выбора, а если ничего не выделено — в конец списка. Когда в списке один файл, его ширина и высота попадают в поля "
        "X: и Y: фиксированного размера.",
        // 5: CheckBox1
        "Stretch On/Off — растягивать картинку предпросмотра на всё окошко или показывать её в "
        "натуральную величину. Действует со следующего выбора строки в списке.",
        // 6: Button3
        "Cut File (Key: Delete) — убирает выделенные строки из списка; то же делает клавиша Delete. "
        "Сами файлы не трогаются.",
        // 7: Button4
        "Load DefList — загружает список (файл .h3l): список BMP-файлов с номерами действий и все "
        "настройки окна. После выбора файла можно указать папку, где теперь лежат BMP; Default — "
        "пути такие, как записаны в списке.",
        // 8: BitBtn1
        "Save As DefList — сохраняет список BMP-файлов с номерами действий (групп) и настройки окна "
        "в файл .h3l, чтобы позже собрать DEF заново. Спрашивает, прежде чем заменить уже существующий "
        "файл.",
        // 9: Button1
        "Create Def File — собирает DEF-файл из списка. Ход сборки показывает полоска под кнопкой, а "
        "после сборки строка внизу окна называет записанный файл, его размер, группы, кадры и время "
        "сборки.",
        // 10: defFile
        "Имя DEF-файла, по умолчанию Temp.def. Имя без папки считается от папки последнего "
        "открытого или сохранённого списка (или файлов, последними выбранных в мастере существ), "
        "а до того — от папки, из которой запущена программа.",
        // 11: BitBtn2
        "Кнопка рядом с именем — выбрать, куда и под каким именем записать DEF-файл.",
        // 12: nameMask
        "Маска имени — переименовывает кадры при сборке: имя кадра = маска + два последних символа "
        "имени файла перед расширением (маска ab и файл knight07.bmp дают ab07.pcx). Пустое поле — "
        "кадры называются по именам файлов.",
        // 13: WizardButton
        "Creature Wizard — мастер существ: шаг за шагом собирает кадры 22 стандартных анимаций "
        "существа и готовит список и настройки для сборки. Список заменяется только по кнопке "
        "Finished; Abort Wizard оставляет его как был.",
        // 14: paletteCheck
        "Check For SolidColor — перед сборкой проверяет, что у всех кадров та же палитра, что у "
        "первого; сообщает о каждом кадре с другой палитрой и спрашивает, продолжать ли.",
        // 15: monsterType
        "Type of monster — тип монстра, доступен для DEF существ ($42). Задаёт номера групп "
        "(действий) в DEF-файле; Custom — номера из загруженного списка или из мастера.",
        // 16: fixedOffsetX, fixedOffsetY
        "Absolute offsets from center, X: и Y: — абсолютные смещения: ставят картинку относительно "
        "левого верхнего угла кадра. Пока галочка снята, в поле Auto и смещение считается само.",
        // 17: shadow
        "Generate Shadow — создаёт тень: у существ (тип 1) и у объектов на карте (тип 3).",
        // 18: fixedSize
        "Fixed Size: — фиксированный размер кадра X: на Y:. Кадры больше этого размера обрезаются "
        "справа и снизу, от правого нижнего угла; если при этом отрезается часть рисунка, после сборки "
        "появится предупреждение с именами кадров.",
        // 19: lightBorder
        "Create Light border (For Check only) — светлая обводка. Рисуется только у файлов, отмеченных "
        "галочкой в списке; предназначена для первых двух анимаций существа.",
    };
    return items;
}

// Entry for entry the counterpart of RussianItems, 19 in each, since both are numbered by position
// against the same picture. An item added to one list alone would give the two languages different
// numbers for the same control. Control names such as Cut File stay in English in both lists.
const std::vector<std::string>& EnglishItems() {
    static const std::vector<std::string> items = {
        // 1: encoding "Type"
        "Type: how the frames are encoded. 1: buttons, backgrounds, creatures, battle spells and "
        "everything else; 2: rivers, roads, shadows and the fog of war; 3: objects of the adventure map; "
        "0: terrain tiles.",
        // 2: defType "Formats"
        "Formats: the type of the DEF file ($40 to $49). Choosing the encoding type picks one, which you "
        "can change. $42 (Monsters) is for creatures: it turns on the Type of monster menu (item 15).",
        // 3: Button5
        "AddSeparator: adds a separator at the end of the list. A separator closes a group of frames: one "
        "group is one animation (one action) in the DEF file. Number Separator shows how many separators "
        "the list has.",
        // 4: Button2
        "ADD File: adds frames, one or several at once: 256-colour BMPs and indexed PNGs, and true-colour "
        "PNGs and BMPs (24 and 32 bits), which are put onto the DEF file's palette (see Frames and the "
        "viewer below). The new files go after the selected rows, in the order the dialog lists "
        "them, or at the end of the list when nothing is selected. When the list holds one file, its width "
        "and height go into the X: and Y: fields of the fixed size.",
        // 5: CheckBox1
        "Stretch On/Off: the preview picture stretched over the whole box, or shown at its own size. It "
        "takes effect when a row of the list is next selected.",
        // 6: Button3
        "Cut File (Key: Delete): removes the selected rows from the list; the Delete key does the same. "
        "The files themselves are not touched.",
        // 7: Button4
        "Load DefList: loads a list (an .h3l file): the BMP files with the numbers of the actions and every "
        "setting of the window. After choosing the file you can name the folder the BMPs are in now; "
        "Default takes the paths as the list holds them.",
        // 8: BitBtn1
        "Save As DefList: saves the list of BMP files with the numbers of the actions (groups) and the "
        "settings of the window into an .h3l file, to build the DEF again later. It asks before it replaces "
        "a file that is already there.",
        // 9: Button1
        "Create Def File: builds the DEF file from the list. The bar under the button shows how far it is; "
        "then the line at the bottom of the window names the file written, its size, its groups and frames "
        "and the time it took.",
        // 10: defFile
        "The name of the DEF file, Temp.def at first. A name without a folder is taken from the folder of "
        "the list last loaded or saved (or of the files last chosen in the creature wizard), and before "
        "that from the folder the program was started in.",
        // 11: BitBtn2
        "The button beside the name: choose where, and under which name, the DEF file is written.",
        // 12: nameMask
        "Name mask: renames the frames while building: the frame's name is the mask followed by the last "
        "two characters of the file's name before its extension (mask ab and file knight07.bmp give "
        "ab07.pcx). Left empty, the frames are named after their files.",
        // 13: WizardButton
        "Creature Wizard: the creature wizard collects, step by step, the frames of the 22 standard "
        "animations of a creature and prepares the list and the settings for building. The list is "
        "replaced only when you press Finished; Abort Wizard leaves it as it was.",
        // 14: paletteCheck
        "Check For SolidColor: before building, checks that every frame has the palette of the first one; "
        "it reports each frame with another palette and asks whether to go on.",
        // 15: monsterType
        "Type of monster: the kind of monster, available for creature DEFs ($42). It decides the numbers "
        "of the groups (actions) in the DEF file; Custom takes the numbers of the loaded list or of the "
        "wizard.",
        // 16: fixedOffsetX, fixedOffsetY
        "Absolute offsets from center, X: and Y:: absolute offsets place the picture relative to the "
        "top-left corner of the frame. While the box is not ticked the field shows Auto and the offset "
        "is worked out by itself.",
        // 17: shadow
        "Generate Shadow: makes a shadow for creatures (type 1) and for objects of the map (type 3).",
        // 18: fixedSize
        "Fixed Size: the fixed frame size X: by Y:. Larger frames are cut on the right and at the bottom, "
        "from the bottom-right corner; when that cuts away a part of the picture, a warning after the "
        "build names the frames.",
        // 19: lightBorder
        "Create Light border (For Check only): a light border, drawn only around the files ticked in the "
        "list; it is meant for the first two animations of a creature.",
    };
    return items;
}

// The actions that have no marker in the picture: keys, the list's menu and the mouse.
const char* const kEnglishKeys =
    "Keys, menu and mouse\n"
    "- Several rows: click with Shift or Ctrl, Shift with the arrow keys, Ctrl+A for all of them. Delete "
    "and Cut File remove every selected row.\n"
    "- Alt+Up and Alt+Down move the selected rows; rows can also be dragged to another place with the "
    "mouse.\n"
    "- Files dragged from a file manager onto the list are added after the selection, as ADD File adds "
    "them; a dragged .h3l project or animation .json is loaded, a dragged .def opens in the viewer.\n"
    "- Ctrl+Enter, or Insert separator here in the list's menu (the right mouse button), puts a "
    "separator after the current row. AddSeparator still adds it at the end.\n"
    "- Each separator row tells its group: the group number and id, for a $42 DEF the creature's "
    "animation, and how many frames the group has.\n"
    "- Ctrl+Z undoes the last change of the list or of the settings, Ctrl+Shift+Z does it again. A * in "
    "the title means there are changes not saved yet; closing the window then asks whether to save "
    "them.\n"
    "- Ctrl+N New, Ctrl+O Load DefList, Ctrl+S Save (Save As DefList while the list has no file yet), F1 "
    "this help, F9 Create Def File. Enter presses the button that has the focus.\n"
    "- The list's menu also holds the last 10 projects; the file dialogs open in the folders used last.\n"
    "- The menu bar holds every action with its key: File, Edit, View (the viewer, thumbnails) and Help. "
    "Load DefList, Ctrl+O and a dropped project ask whether to save unsaved changes first.\n"
    "- A separator row's menu, or a double-click on it, names its group: for a creature DEF one of the 22 "
    "animations, or any id. Two groups with the same id are shown in red; a DEF holds each id once.\n"
    "- The window can be made larger: the list and the preview take the room.";

// Frame pictures, the preview and the viewer.
const char* const kEnglishFrames =
    "Frames and the viewer\n"
    "- A frame is a BMP or a PNG file. An indexed one keeps its colour indexes. A true-colour one is put "
    "onto the DEF's palette: transparent pixels are index 0, black partly transparent pixels become the "
    "game's shadow (up to alpha 96 the shadow border, more the shadow body), and every other pixel takes "
    "the palette entry of its colour. When the first frame is true colour, the palette is built from all "
    "the frames.\n"
    "- Soft edges (partly transparent pixels that are not black, as a paint program leaves them) are "
    "refused, with their count, unless Edit > Alpha threshold is set: then those below the threshold "
    "become transparent and the rest opaque, and the build says how many.\n"
    "- The play button beside the preview plays the selected frame's group at the frames per second "
    "beside it; paused, the preview shows the frame selected.\n"
    "- Viewer (the button, View > Viewer or Ctrl+Shift+P) opens the viewer beside the window: it plays a "
    "group as the game shows it, with its shadows, follows the list as it changes, and opens DEF files "
    "(Ctrl+Shift+O). Tab goes through its controls, Escape closes it. Export GIF... writes the group "
    "played as an animated GIF.\n"
    "- View > Thumbnails shows each frame of the list as a small picture beside its name.";

// Where the guides are: in the source tree, in the Debian package and beside the Windows program.
const char* const kEnglishGuides =
    "The guides\n"
    "- Each task has a guide of its own: frames and palettes, the window and its editing, the creature "
    "wizard, the viewer, the command line and whole mods, reading and taking DEFs apart, the engine's "
    "JSON. They are the docs folder of the source (start at README.md); installed from the package, "
    "/usr/share/doc/spriteloom/docs; on Windows, the docs folder beside the program.";

// Counterpart of kEnglishGuides. The Cyrillic texts here are ordinary narrow literals, so they are
// UTF-8 only if the compiler reads the source and writes its strings as UTF-8. That is needed for
// them to match what DecodeHelpText returns.
const char* const kRussianGuides =
    "Руководства\n"
    "- У каждой задачи своё руководство: кадры и палитры, окно и правка списка, мастер существ, "
    "просмотрщик, командная строка и целые моды, чтение и разбор DEF, JSON движка. Они в папке docs "
    "исходников (начните с README.md); после установки пакета — /usr/share/doc/spriteloom/docs; в Windows — "
    "папка docs рядом с программой.";

// Has the same eleven points in the same order as kEnglishKeys, which makes it easy to find the
// partner of a line that changes. Each point is one line of the final text: the breaks are the
// written \n, not the ends of the source lines, so a long point wraps wherever the display wraps
// it.
const char* const kRussianKeys =
    "Клавиши, меню и мышь\n"
    "- Несколько строк: щелчок с Shift или Ctrl, Shift со стрелками, Ctrl+A — все. Delete и Cut File "
    "убирают все выделенные строки.\n"
    "- Alt+Up и Alt+Down двигают выделенные строки; строки можно и перетащить мышью на другое место.\n"
    "- Файлы, перетащенные на список из файлового менеджера, встают после выделения, как при ADD File; "
    "перетащенный проект .h3l или анимация .json загружается, перетащенный .def открывается в "
    "просмотре.\n"
    "- Ctrl+Enter или пункт Insert separator here в меню списка (правая кнопка мыши) ставит "
    "разделитель после текущей строки. AddSeparator по-прежнему добавляет его в конец.\n"
    "- Строка разделителя говорит о своей группе: номер группы и её id, для DEF типа $42 — анимацию "
    "существа, и сколько в группе кадров.\n"
    "- Ctrl+Z отменяет последнее изменение списка или настроек, Ctrl+Shift+Z возвращает его. Звёздочка "
    "* в заголовке — есть несохранённые изменения; тогда при закрытии окна программа спросит, сохранить "
    "ли их.\n"
    "- Ctrl+N — New, Ctrl+O — Load DefList, Ctrl+S — сохранить (Save As DefList, пока у списка нет "
    "файла), F1 — эта справка, F9 — Create Def File. Enter нажимает кнопку, на которой фокус.\n"
    "- В меню списка также последние 10 проектов; окна выбора файлов открываются в папках, где были в "
    "последний раз.\n"
    "- В строке меню все действия с их клавишами: File, Edit, View (просмотр, миниатюры) и Help. Load "
    "DefList, Ctrl+O и перетащенный проект сначала спрашивают, сохранить ли несохранённые изменения.\n"
    "- Меню строки разделителя или двойной щелчок по ней задаёт её группе анимацию (для DEF существа — "
    "одну из 22) или любой id. Две группы с одним id показаны красным: в DEF-файле каждый id один.\n"
    "- Окно можно растянуть: место займут список и предпросмотр.";

// The first line is a heading that item 4 of RussianItems quotes by name when it sends the reader
// further down. Renaming it means changing that item too; the English heading and item 4 of
// EnglishItems are tied in the same way.
const char* const kRussianFrames =
    "Кадры и просмотр\n"
    "- Кадр — файл BMP или PNG. Кадр с палитрой сохраняет свои индексы цветов. Полноцветный кадр "
    "переводится на палитру DEF-файла: прозрачные точки — индекс 0, чёрные полупрозрачные — тень, как в "
    "игре (до альфы 96 — край тени, больше — сама тень), остальные точки берут элемент палитры своего "
    "цвета. Если первый кадр полноцветный, палитра строится из всех кадров.\n"
    "- Мягкие края (полупрозрачные нечёрные точки, какие оставляет графический редактор) не "
    "принимаются, и программа говорит, сколько их, если не задан Edit > Alpha threshold: тогда точки с "
    "альфой ниже порога становятся прозрачными, остальные — непрозрачными, и сборка сообщает, сколько "
    "их было.\n"
    "- Кнопка воспроизведения рядом с предпросмотром проигрывает группу выбранного кадра с числом "
    "кадров в секунду рядом с ней; на паузе показан выбранный кадр.\n"
    "- Viewer (кнопка, View > Viewer или Ctrl+Shift+P) открывает окно просмотра рядом с главным: оно "
    "проигрывает группу так, как её покажет игра, с тенями, следует за изменениями списка и открывает "
    "DEF-файлы (Ctrl+Shift+O). Tab переходит по его элементам, Escape закрывает окно. Export GIF... "
    "записывает проигрываемую группу в анимированный GIF.\n"
    "- View > Thumbnails показывает каждый кадр списка маленькой картинкой рядом с именем.";

}  // namespace

// Whatever is not exactly "ru" in small letters gives English, including an empty name, "C.UTF-8"
// (cut to "C") and "RU". The cut is also made at '@', so a name with a modifier straight after the
// language works as well.
HelpLanguage HelpLanguageOf(std::string_view localeName) {
    // "ru", "ru_RU", "ru-RU", "ru_UA.UTF-8": the language is the part before '_', '-' or '.'.
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_-.@"));
    // For a bare "ru" the search finds no separator and returns npos, which substr takes as "up to
    // the end", so the whole name is compared. "ru_UA.UTF-8" is cut at position 2 and compares
    // equal too, whereas "rus" has no separator and stays three letters long, giving English.
    return language == "ru" ? HelpLanguage::Russian : HelpLanguage::English;
}

// Hands out the shared list itself, not a copy. The entries carry no numbers; a caller that shows
// them singly has to count from 1, as BuiltInHelpText does, to agree with the picture.
const std::vector<std::string>& HelpItems(HelpLanguage language) {
    return language == HelpLanguage::Russian ? RussianItems() : EnglishItems();
}

// Returns a fresh string built from the constant text, heading line included and without a line
// break at the end. HelpFramesText and HelpGuidesText do the same, so the caller puts the space
// between sections.
std::string HelpKeysText(HelpLanguage language) {
    return language == HelpLanguage::Russian ? kRussianKeys : kEnglishKeys;
}

// Belongs after the items wherever the parts are shown together, because item 4 refers to this
// section as being below.
std::string HelpFramesText(HelpLanguage language) {
    return language == HelpLanguage::Russian ? kRussianFrames : kEnglishFrames;
}

// The paths named in this text are fixed words; nothing here looks whether the folders exist on
// the machine.
std::string HelpGuidesText(HelpLanguage language) {
    return language == HelpLanguage::Russian ? kRussianGuides : kEnglishGuides;
}

// The wording assumes a layout with the picture on the left and the help text on its right, so a
// change of that layout needs a change here in both languages.
std::string PictureNote(HelpLanguage language) {
    return language == HelpLanguage::Russian ? "Номера на рисунке — это номера пунктов справки справа."
                                             : "The numbers in the picture are the numbers of the items of the "
                                               "help on the right.";
}

// Joins the parts with one blank line between neighbours and none at the start or end. The result
// begins "1. Type", and the last item is followed by the keys, the frames and the guides.
std::string BuiltInHelpText(HelpLanguage language) {
    std::string text;
    const auto& items = HelpItems(language);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The gap is written before each item but the first, so the text neither opens with blank
        // lines nor collects a double gap where the sections are added below.
        if (i > 0) text += "\n\n";
        // The index counts from 0 and the numbers from 1: items[14] becomes "15. ", the number
        // item 2 refers to.
        text += std::to_string(i + 1) + ". " + items[i];
    }
    // The sections have to come after the items, since item 4 points to the frames section as
    // "below".
    text += "\n\n" + HelpKeysText(language);
    text += "\n\n" + HelpFramesText(language);
    text += "\n\n" + HelpGuidesText(language);
    return text;
}

// Walks the bytes one character at a time and stops at the first one that breaks the rules. It
// must be strict, because DecodeHelpText takes a refusal as the sign of Windows-1251; a looser
// test would let such text through as garbled UTF-8. Empty input and plain ASCII are valid.
bool IsValidUtf8(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Neither variable has a starting value: each branch below sets both or leaves the
        // function. The masks strip the length marker from the lead byte and keep its payload, 5,
        // 4 or 3 bits for sequences of two, three or four bytes.
        std::size_t length;
        std::uint32_t code;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;  // a continuation byte without its lead, or 0xC0, 0xC1, 0xF5 and above
        }
        // Catches a character cut off by the end of the input before its missing bytes are read.
        // The loop holds i below n, so the unsigned subtraction cannot wrap, which the form i +
        // length > n would leave to the size of i.
        if (n - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const std::uint8_t next = bytes[i + k];
            // A continuation byte has 10 as its top two bits, which leaves 6 bits of payload to
            // shift in. For E2 80 94 the code goes from 0x02 to 0x80 and then to 0x2014, the long
            // dash.
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // E0 80 80 would give 0, a code that fits in one byte. Two-byte sequences need no such
        // test: their smallest lead is 0xC2, and C2 80 already gives 0x80, the first code that
        // needs two bytes.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000)) return false;  // overlong
        // ED A0 80 is well formed byte by byte but gives 0xD800, half of a UTF-16 pair and no
        // character by itself.
        if (code >= 0xD800 && code <= 0xDFFF) return false;                                  // surrogate
        // The lead 0xF4 is allowed yet reaches too far: F4 90 80 80 gives 0x110000, one past the
        // last Unicode code.
        if (code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

namespace {

// Windows-1251, bytes 0x80 to 0xFF. 0x98 has no character of its own and is kept as U+0098.
constexpr std::array<std::uint16_t, 128> kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Writes one code as one, two or three bytes. There is no four-byte form, so the code must be at
// most 0xFFFF; the caller keeps to that, passing ASCII bytes or the 16-bit entries of kCp1251. For
// example 0x0416 becomes D0 96, and 0x2014 becomes E2 80 94.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// One '\n' for every CR LF, CR or LF; the last line break of the text dropped.
std::string NormaliseLineBreaks(const std::string& text) {
    // The output can only be as long as the input or shorter, so the one reservation is enough.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Steps over the LF of a CR LF pair, so that "a\r\nb" gives one break and not two. The
            // bounds test comes first for a lone CR that ends the text.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    // Done after the conversion, so a closing CR LF or CR counts as well. Just one break goes: a
    // text ending in two keeps one of them, and a text that is a single break becomes empty.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

// UTF-8 has to be tried first, since the Windows-1251 path accepts any bytes at all and would
// never report a failure. Russian text in Windows-1251 rarely passes as UTF-8: a word starting CF
// F0 fails at once, because CF asks for a continuation byte and F0 is none. The choice is made for
// the whole text, so a single bad byte sends all of it down the second path. The result is UTF-8
// either way.
std::string DecodeHelpText(std::span<const std::uint8_t> bytes) {
    std::string text;
    if (IsValidUtf8(bytes)) {
        // EF BB BF is the byte order mark, itself a valid character (U+FEFF), so it passes the
        // check above and would otherwise stand invisibly before the first word. Only the view is
        // moved on; the caller's bytes stay as they are.
        if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
        text.assign(bytes.begin(), bytes.end());
    } else {
        // Twice the size covers ASCII and the Cyrillic letters, which take two bytes each. Signs
        // such as the long dash (0x97) take three, and the string grows by itself if they use up
        // the room.
        text.reserve(bytes.size() * 2);
        // The table begins at byte 0x80, hence the subtraction: byte 0xC6 reads entry 70, 0x0416,
        // and is written as D0 96. Smaller bytes are ASCII and stand for themselves.
        for (std::uint8_t byte : bytes) AppendUtf8(text, byte < 0x80 ? byte : kCp1251[byte - 0x80]);
    }
    return NormaliseLineBreaks(text);
}

// Looks for help.txt directly in the given folder; an empty path means the current directory. No
// value means there is no such file to read, while an empty file gives an empty string, so a
// caller has to tell the two apart.
std::optional<std::string> ReadHelpFile(const std::filesystem::path& startFolder) {
    const std::filesystem::path file = startFolder / "help.txt";
    std::error_code error;
    // With the error_code argument a failed lookup is reported through the status and not by an
    // exception. The code itself is not read, because a missing file is an ordinary case here and
    // the status already tells it.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // A folder that happens to be called help.txt counts as no help file, so it is not handed to
    // ReadWholeFile. Links are followed by status(), so a link to a file is read like the file.
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return std::nullopt;
    const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
    return DecodeHelpText(bytes);
}

}  // namespace spriteloom::help
