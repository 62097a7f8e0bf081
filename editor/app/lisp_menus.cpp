// The menus, status-line key sets and hints of lispedit.
#include "app/lisp_menus.h"

#include "app/lisp_commands.h"
#include "keys.h"

// Supplies the fixed tables behind the menu bar and the status line. An item's help context ties
// them together: it selects the status-line key set by range and the hint by exact value, so an
// item added to the menu needs a context constant and, if it is to be explained, a case in
// lispHint(). Letters between tildes are the hot letters. The key code of an item is what works,
// and the key text beside it is only shown, so both must be changed together.
TMenu lispMenu() {
  return TMenu{{
      subMenu("~Ф~айл", hcFileMenu,
              {menuItem("~Н~овый", cmNew, kbNoKey, hcNew),
               menuItem("~О~ткрыть...", cmOpen, kbF3, hcOpen, "F3"),
               menuItem("~С~охранить", cmSave, kbF2, hcSave, "F2"),
               menuItem("Со~х~ранить с именем...", cmSaveAs, kbNoKey, hcSaveAs),
               menuItem("Сохранить ~в~се", cmSaveAll, kbNoKey, hcSaveAll), menuLine(),
               menuItem("С~м~енить каталог...", cmChangeDir, kbNoKey, hcChangeDir),
               menuItem("Выход в ~Д~ОС", cmDosShell, kbNoKey, hcDosShell),
               menuItem("З~а~вершение", cmQuit, kbAltX, hcExit, "Alt+X")}),
      subMenu("~Р~едактор", hcEditMenu,
              {// Undo has its key but shows no key text.
               menuItem("~О~тменить", cmUndo, kbAltBack, hcUndo), menuLine(),
               menuItem("Скопировать с ~у~дал.", cmCut, kbShiftDel, hcCut, "Shift+Del"),
               menuItem("~С~копировать", cmCopy, kbCtrlIns, hcCopy, "Ctrl+Ins"),
               menuItem("~Р~азместить", cmPaste, kbShiftIns, hcPaste, "Shift+Ins"),
               menuItem("У~д~алить", cmClear, kbCtrlDel, hcClear, "Ctrl+Del"), menuLine(),
               menuItem("~Б~уфер", cmShowClipboard, kbNoKey, hcClipboard)}),
      subMenu("~П~оиск", hcSearchMenu,
              {menuItem("~Н~айти...", cmFind, kbNoKey, hcFind),
               menuItem("~З~аменить...", cmReplace, kbNoKey, hcReplace),
               menuItem("Н~а~йти следующий", cmSearchAgain, kbNoKey, hcSearchAgain)}),
      subMenu("~И~нструментарий", hcToolsMenu,
              {menuItem("Вызов ~N~orvoа", cmRunInterpreter, kbCtrlF9, hcRunInterpreter, "Ctrl+F9"),
               menuItem("~С~кобки", cmCheckBrackets, kbF8, hcBrackets, "F8")}),
      subMenu("~О~кно", hcWindowMenu,
              {menuItem("Размещение ~в~стык", cmTile, kbNoKey, hcTile),
               // The hot letter is the Latin a.
               menuItem("К~a~скадное размещение", cmCascade, kbNoKey, hcCascade),
               menuItem("~З~акрыть все окна", cmCloseAll, kbNoKey, hcCloseAll), menuLine(),
               menuItem("~Р~азмеры/Перемещение", cmResize, kbCtrlF5, hcResize, "Ctrl+F5"),
               menuItem("Рас~п~ахнуть", cmZoom, kbF5, hcZoom, "F5"),
               menuItem("~С~ледующее", cmNext, kbF6, hcNext, "F6"),
               menuItem("~П~редыдущее", cmPrev, kbShiftF6, hcPrev, "Shift+F6"),
               menuItem("За~к~рыть", cmClose, kbAltF3, hcClose, "Alt+F3")}),
      subMenu("П~о~мощь", hcHelpMenu, {menuItem("~О~ редакторе...", cmAbout, kbNoKey, hcAbout)}),
  }};
}

// Two sets that cover all 16-bit contexts without a gap: 0 to 999 while editing, 1000 to 0xFFFF
// for menus. hcNew, for example, is 0xFF01 and so falls into the second. Items with an empty text
// bind their key without taking room on the row, which leaves the row free for the hint while a
// menu is open.
std::vector<TStatusDef> lispStatusDefs() {
  return {
      TStatusDef(
          0, 999,
          {TStatusItem("~F1~ Помощь", kbF1, cmHelp), TStatusItem("~Alt+X~ Выход", kbAltX, cmQuit),
           TStatusItem("~F2~ Сохранить", kbF2, cmSave), TStatusItem("~F3~ Открыть", kbF3, cmOpen),
           TStatusItem("~Alt+F3~ Закрыть", kbAltF3, cmClose), TStatusItem("", kbF5, cmZoom),
           TStatusItem("~F10~ Меню", kbF10, cmMenu), TStatusItem("", kbCtrlF5, cmResize)}),
      // In force while a menu is open: every menu context is 1000 or more.
      TStatusDef(1000, 0xFFFF,
                 {TStatusItem("~F1~ Помощь", kbF1, cmHelp), TStatusItem("", kbAltX, cmQuit),
                  TStatusItem("", kbAltX, cmQuit), TStatusItem("", kbF10, cmMenu),
                  TStatusItem("", kbAltF3, cmClose), TStatusItem("", kbF5, cmZoom),
                  TStatusItem("", kbCtrlF5, cmResize), TStatusItem("", kbF6, cmNext),
                  TStatusItem("", kbShiftF6, cmPrev)}),
  };
}

// Maps a context to its hint by exact match. TLispStatusLine::hint() calls this for the context it
// is given.
std::string lispHint(uint16_t helpCtx) {
  switch (helpCtx) {
    case hcFileMenu:
      return "Операции с файлами (Открыть,Записать,Закрыть и т.д.)";
    case hcEditMenu:
      return "Работа с выделенными фрагментами";
    // The item's context is hcClipboard, 1002, while its command cmShowClipboard is 1012: commands
    // and contexts are numbered separately.
    case hcClipboard:
      return "Переключиться на буфер обмена";
    case hcSearchMenu:
      return "Поиск и замена текста";
    case hcFind:
      return "Найти подстроку в тексте";
    case hcToolsMenu:
      return "Дополнительные возможности редактора";
    case hcBrackets:
      return "Проверка скобок \"()\" в текущем окне редактора";
    // This context is 1012, the same value as cmShowClipboard. The two never meet, since only
    // contexts are compared here.
    case hcWindowMenu:
      return "Операции с окнами (Открыть,Упорядочить,Закрыть и т.д.)";
    case hcHelpMenu:
      return "Различная справочная информация";
    case hcAbout:
      return "Информация о программе";
    // The item's command ends in TLispApp::runInterpreter(), which saves the current editor window
    // before the start.
    case hcRunInterpreter:
      return "Вызов внешнего интерпретатора Лиспа (Norvo 2.0)";
    // From here on come the contexts of 0xFF01 and above, for file, editor and window items.
    case hcNew:
      return "Создать новый файл в новом окне";
    case hcOpen:
      return "Выбрать для редактирования уже существующий файл";
    case hcSave:
      return "Записать файл в активном окне";
    case hcSaveAs:
      return "Записать файл в активном окне с другим (новым) именем";
    // TLispApp::saveAll() writes the modified files only and passes over the clipboard window.
    case hcSaveAll:
      return "Записать все открытые файлы";
    case hcChangeDir:
      return "Сменить рабочий каталог";
    case hcDosShell:
      return "Временный выход в ДОС";
    case hcExit:
      return "Выход из редактора";
    case hcUndo:
      return "Отменить предыдущую операцию редактирования";
    case hcCut:
      return "Удалить выделенный текст и поместить его в буфер";
    case hcCopy:
      return "Скопировать выделенный текст в буфер";
    case hcPaste:
      return "Вставить текст из буфера";
    case hcClear:
      return "Удалить выделенный текст";
    case hcTile:
      return "Упорядочить окна мозаикой";
    case hcCascade:
      return "Упорядочить окна черепицей";
    // Closing everything stops at the first window that stays open, as when the user answers
    // Cancel.
    case hcCloseAll:
      return "Закрыть все окна";
    case hcResize:
      return "Изменить размеры и положение окна";
    case hcZoom:
      return "Восстановить преждние размеры окна или полностью распахнуть";
    case hcNext:
      return "Перейти к следующему окну";
    case hcPrev:
      return "Перейти к предыдущему окну";
    case hcClose:
      return "Закрыть активное окно";
    // Contexts without a case, among them hcReplace, hcSearchAgain and 0, give an empty hint.
    default:
      return {};
  }
}
