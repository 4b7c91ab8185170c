#pragma once
// Every text the desktop application shows of its own, in one place (UTF-8).
// The core's messages live in base/Messages.h; these are the window's.

#include "base/Version.h"

namespace ui {

// The application name: the caption of every message box.
inline constexpr char kAppName[] = "Ortlan";
// The document's name before any image is loaded.
inline constexpr char kUntitled[] = "Untitled";
// Between the document's title and the application name in the caption.
inline constexpr char kCaptionSeparator[] = " - ";

// The status bar's idle text and its three key-state indicators.
inline constexpr char kReady[] = "レディ";
inline constexpr char kIndicatorCaps[] = "CAP";
inline constexpr char kIndicatorNum[] = "NUM";
inline constexpr char kIndicatorScroll[] = "SCRL";

// Menu bar popups, left to right.
inline constexpr char kMenuFile[] = "ファイル(&F)";
inline constexpr char kMenuCompare[] = "比較(&C)";
inline constexpr char kMenuView[] = "表示(&V)";
inline constexpr char kMenuReserve[] = "Reserve";
inline constexpr char kMenuHelp[] = "ヘルプ(&H)";
inline constexpr char kMenuEdit[] = "編集(&E)";

// Menu items; the text after the tab is set in the right-hand column.
inline constexpr char kItemOpen[] = "開く...\tCtrl+O(&O)";
inline constexpr char kItemOpen2[] = "開く2\t(&2)";
inline constexpr char kItemSetting[] = "設定\t(&S)";
inline constexpr char kItemExit[] = "アプリケーションの終了(&X)";
inline constexpr char kItemCompareSimple[] = "単純比較(&C)";
inline constexpr char kItemCompareFuzzy1[] = "あいまい比較1(&1)";
inline constexpr char kItemCompareFuzzy2[] = "あいまい比較2(&2)";
inline constexpr char kItemCompareResult[] = "結果(&R)";
inline constexpr char kItemStatusBar[] = "ステータス バー(&S)";
inline constexpr char kItemZoomIn[] = "拡大\tCtrl++(&I)";
inline constexpr char kItemZoomOut[] = "縮小\tCtrl+-(&O)";
inline constexpr char kItemZoomActual[] = "等倍\tCtrl+0(&A)";
inline constexpr char kItemZoomFit[] = "全体表示\tCtrl+9(&F)";
inline constexpr char kItemLinkScrolling[] = "スクロール連動(&L)";
inline constexpr char kItemNextDifference[] = "次の相違\tF8(&N)";
inline constexpr char kItemPrevDifference[] = "前の相違\tShift+F8(&P)";
inline constexpr char kItemLargestFirst[] = "大きい順(&L)";
inline constexpr char kItemZoomToDifference[] = "小さな相違を拡大(&Z)";
inline constexpr char kItemFlip[] = "入れ替え\tCtrl+T(&T)";
inline constexpr char kItemBlink[] = "点滅(&B)";
inline constexpr char kItemDifferenceList[] = "相違一覧(&D)";
inline constexpr char kItemUndo[] = "元に戻す\tCtrl+Z(&U)";
inline constexpr char kItemCut[] = "切り取り\tCtrl+X(&T)";
inline constexpr char kItemCopy[] = "コピー\tCtrl+C(&C)";
inline constexpr char kItemPaste[] = "貼り付け\tCtrl+V(&P)";
inline constexpr char kItemNew[] = "新規作成\tCtrl+N(&N)";
inline constexpr char kItemSave[] = "上書き保存\tCtrl+S(&S)";
inline constexpr char kItemSaveAs[] = "名前を付けて保存(&A)...";
inline constexpr char kItemPrint[] = "印刷...\tCtrl+P(&P)";
inline constexpr char kItemPrintPreview[] = "印刷プレビュー(&V)";
inline constexpr char kItemPrintSetup[] = "プリンタの設定(&R)...";
inline constexpr char kItemAbout[] = "バージョン情報 Ortlan(&A)...";

// Status-bar prompts of the commands that have one.
inline constexpr char kPromptOpen[] = "既存のファイルを開く";
inline constexpr char kPromptExit[] = "アプリケーションを終了し、ファイルの保存を指示";
inline constexpr char kPromptStatusBar[] = "ステータス バーの 表示/非表示";
inline constexpr char kPromptAbout[] = "プログラム情報、バージョン、著作権を表示します。";
inline constexpr char kPromptZoomIn[] = "4 つの枠を 2 倍に拡大します";
inline constexpr char kPromptZoomOut[] = "4 つの枠を 2 分の 1 に縮小します";
inline constexpr char kPromptZoomActual[] = "画像の 1 画素を画面の 1 ドットで表示します";
inline constexpr char kPromptZoomFit[] = "最も大きい画像がその枠に収まる倍率にします";
inline constexpr char kPromptLinkScrolling[] = "1 つの枠をスクロールすると、ほかの枠も同じ位置に移ります";
inline constexpr char kPromptNextDifference[] = "次の不一致の箇所を 4 つの枠に表示します";
inline constexpr char kPromptPrevDifference[] = "前の不一致の箇所を 4 つの枠に表示します";
inline constexpr char kPromptLargestFirst[] = "次の相違と前の相違で、画素数の多い箇所から順にたどります";
inline constexpr char kPromptZoomToDifference[] =
    "次の相違と前の相違で、小さな箇所は枠の 4 分の 1 ほどになるまで拡大します";
inline constexpr char kPromptFlip[] = "上の 2 つの枠の画像を入れ替えて、同じ位置に表示します";
inline constexpr char kPromptBlink[] = "上の 2 つの枠の画像を 0.5 秒ごとに入れ替えます";
inline constexpr char kPromptDifferenceList[] = "不一致の箇所の一覧と全体図を表示します";

// The open-file dialog.
inline constexpr char kFilterBitmap[] = "bitmap files(*.bmp)";
inline constexpr char kFilterAll[] = "全て(*.*)";
inline constexpr char kDefaultSuffix[] = "bmp";
inline constexpr char kInitialFileName[] = "*.bmp";

// The about box.
inline constexpr char kAboutCaption[] = "バージョン情報 Ortlan";
inline constexpr char kAboutVersion[] = "Ortlan Version " ORTLAN_VERSION;
inline constexpr char kAboutSecondLine[] = "2枚のBMP画像を1画素ずつ比較します";

// The settings dialog.
inline constexpr char kSettingsCaption[] = "設定";
inline constexpr char kLabelLuminance[] = "輝度閾値：";
inline constexpr char kLabelRange[] = "範囲閾値：";
inline constexpr char kButtonOk[] = "OK";
inline constexpr char kButtonCancel[] = "キャンセル";
// Validation messages; %1 and %2 are the bounds.
inline constexpr char kEnterInteger[] = "Please enter an integer.";
inline constexpr char kEnterIntegerBetween[] = "Please enter an integer between %1 and %2.";

// The result report dialog.
inline constexpr char kResultCaption[] = "比較結果";

// The status bar's zoom pane: the zoom in percent, e.g. "100%" or "6.25%".
inline constexpr char kZoomPercent[] = "%1%";

// The pixel readout: the image position, both images' values (red, green,
// blue) and the map's verdict; the dash where an image or the map does not
// reach.
inline constexpr char kReadout[] = "(%1, %2)  1: %3  2: %4  %5";
inline constexpr char kReadoutNone[] = "—";
inline constexpr char kReadoutMatched[] = "一致";
inline constexpr char kReadoutUnmatched[] = "不一致";

// Stepping through the differences: the region's number, how many there are,
// its top-left corner and its size; or that there are none.
inline constexpr char kDifferenceAt[] = "相違 %1 / %2  (%3, %4)  %5x%6";
inline constexpr char kNoDifference[] = "相違なし";

// While 入れ替え or 点滅 is on: which image the two upper panes show.
inline constexpr char kShownImages[] = "左上: 画像%1  右上: 画像%2";

// The 相違一覧 dock: its title, the list's columns (the region's number in
// reading order, its box and its number of pixels), and what the overview
// and the list do, shown while the mouse is over them.
inline constexpr char kDifferenceListTitle[] = "相違一覧";
inline constexpr const char* kDifferenceColumns[] = {"番号", "x", "y", "幅", "高さ", "画素数"};
inline constexpr char kPromptOverview[] = "クリックした位置を 4 つの枠の中央に表示します";
inline constexpr char kPromptDifferenceTable[] = "選んだ箇所を 4 つの枠に表示します。見出しで並べ替えます";

// A file named on the command line that cannot be opened.
inline constexpr char kFailedToOpenDocument[] = "Failed to open document.";

// What `ortlan --version` prints on standard output.
inline constexpr char kVersionLine[] = "ortlan " ORTLAN_VERSION "\n";

} // namespace ui
