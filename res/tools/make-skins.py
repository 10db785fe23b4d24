#!/usr/bin/env python3
"""Writes the style sheets of the light and the dark skin from one set of rules.

The rules are the same for both skins; only the colours and the picture folder
differ. Run from res/: python3 tools/make-skins.py
"""
import os
from string import Template

COLOURS = {
    "light": dict(bg="#FFFFFF", panel="#F5F5F5", panel2="#FAFAFA", line="#DEDFE0", deep="#222328",
                  text="#3D3F45", grey="#8A8D96", dis="#B8BAC0", accent="#3E6BF4", accent_hover="#3360E8",
                  accent_pressed="#244BC4", hover="#EEF0F3", pressed="#E3E6EB", title="#F5F5F5",
                  title_off="#FAFAFA", mask="rgba(0, 0, 0, 90)", shadow="rgba(0, 0, 0, 60)",
                  shadow_off="rgba(0, 0, 0, 28)", edit="#FFFFFF", select="#DCE5FD", danger="#E5484D",
                  ok="#20A464", tip="#222328", tip_text="#FFFFFF",
                  list_bg="#FFFFFF", list_border="none", list_text="#1A1B1F", list_hover="rgba(0,0,0,15)",
                  list_pressed="rgba(0,0,0,25)", list_inactive="rgba(0,0,0,15)", surround="#E8E9EB"),
    "dark": dict(bg="#1E1F24", panel="#28292E", panel2="#232429", line="#3A3B41", deep="#F2F3F5",
                 text="#D8DADF", grey="#8F929B", dis="#5A5C63", accent="#6E8FFF", accent_hover="#7F9CFF",
                 accent_pressed="#5A7BEB", hover="#33353B", pressed="#3D3F46", title="#1E1F24",
                 title_off="#242529", mask="rgba(0, 0, 0, 140)", shadow="rgba(0, 0, 0, 140)",
                 shadow_off="rgba(0, 0, 0, 70)", edit="#18191D", select="#34406A", danger="#F0666A",
                 ok="#3CC480", tip="#F2F3F5", tip_text="#1E1F24",
                 list_bg="#28292E", list_border="1px solid #35363E", list_text="rgba(255,255,255,245)",
                 list_hover="rgba(255,255,255,25)", list_pressed="rgba(255,255,255,40)",
                 list_inactive="rgba(255,255,255,40)", surround="#16171B"),
}

# The image grid's tiles: the thumbnail box, its frame and the tile itself.
TILE_COLOURS = {
    "light": dict(tile_back="#FAFAFA", tile_border="#E5E5E5", tile="rgba(0,0,0,8)"),
    "dark": dict(tile_back="#313238", tile_border="#35363E", tile="rgba(255,255,255,8)"),
}

# The document tab bar: its fills, label and separator colours and its close button.
TAB_BAR_COLOURS = {
    "light": dict(tab_hover="#D9DBE0", tab_pressed="#FFFFFF", tab_text="#4E515C", tab_text_hover="#1A1B1F",
                  tab_sep="rgba(0,0,0,30)", tab_btn_hover="rgba(0,0,0,15)", tab_btn_pressed="rgba(0,0,0,25)",
                  tab_pic="border-image"),
    "dark": dict(tab_hover="rgba(255,255,255,25)", tab_pressed="#28292E", tab_text="rgba(255,255,255,197)",
                 tab_text_hover="rgba(255,255,255,245)", tab_sep="rgba(255,255,255,25)",
                 tab_btn_hover="rgba(255,255,255,25)", tab_btn_pressed="rgba(255,255,255,40)", tab_pic="image"),
}

# The recent-file view of the start page: the colours its delegate paints with.
RECENT_COLOURS = {
    "light": dict(rl_back="#F5F5F5", rl_border="#E0E0E0", rl_deep="#1A1B1F", rl_light="#83858F",
                  rl_hover="rgba(0,0,0,15)", rl_pressed="rgba(0,0,0,25)"),
    "dark": dict(rl_back="#1E1F24", rl_border="#35363E", rl_deep="rgba(255,255,255,245)",
                 rl_light="rgba(255,255,255,128)", rl_hover="rgba(255,255,255,25)",
                 rl_pressed="rgba(255,255,255,40)"),
}

# Widget library and the application core's own windows and prompts.
CONTROLS = r"""
/* Widget library: frames, title bars, dialogs, edits, labels, busy indicators. */
QMainWindow, QDialog { background: $bg; }
QWidget { color: $text; }
QToolTip { color: $tip_text; background: $tip; border: none; border-radius: 4px; padding: 4px 8px; }

QMenu { background: $bg; border: 1px solid $line; border-radius: 6px; padding: 4px 0px; }
QMenu::item { color: $text; padding: 6px 24px 6px 12px; background: transparent; }
QMenu::item:selected { background: $hover; }
QMenu::item:disabled { color: $dis; }
QMenu::separator { height: 1px; background: $line; margin: 4px 8px; }
QMenu::indicator:checked { image: url($res/common/menu_check.png); }
QMenu::right-arrow { image: url($res/common/arrow_right.png); }

QScrollBar:vertical { background: transparent; width: 8px; margin: 0px; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 0px; }
QScrollBar::handle:vertical { background: $line; border-radius: 4px; min-height: 24px; }
QScrollBar::handle:horizontal { background: $line; border-radius: 4px; min-width: 24px; }
QScrollBar::handle:hover { background: $grey; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QPushButton { color: $text; background: $panel; border: 1px solid $line; border-radius: 6px; padding: 4px 12px; }
QPushButton:hover { background: $hover; }
QPushButton:pressed { background: $pressed; }
QPushButton:disabled { color: $dis; }

QCheckBox { spacing: 6px; color: $text; }
QCheckBox::indicator { width: 16px; height: 16px; image: url($res/common/check_normal.png); }
QCheckBox::indicator:hover { image: url($res/common/check_hover.png); }
QCheckBox::indicator:checked { image: url($res/common/check_checked.png); }
QCheckBox::indicator:disabled { image: url($res/common/check_disabled.png); }
QRadioButton { spacing: 6px; color: $text; }
QRadioButton::indicator { width: 16px; height: 16px; image: url($res/common/radio_normal.png); }
QRadioButton::indicator:checked { image: url($res/common/radio_checked.png); }

QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox {
    color: $text; background: $edit; border: 1px solid $line; border-radius: 4px; padding: 2px 6px;
    selection-background-color: $select; selection-color: $deep;
}
QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus { border-color: $accent; }
QLineEdit:disabled, QSpinBox:disabled, QComboBox:disabled { color: $dis; }
QComboBox::drop-down { border: none; width: 20px; }
QComboBox::down-arrow { image: url($res/common/arrow_down.png); width: 16px; height: 16px; }
QComboBox::down-arrow:disabled { image: url($res/common/arrow_down_dis.png); }
QComboBox QAbstractItemView { background: $bg; border: 1px solid $line; selection-background-color: $hover; selection-color: $deep; outline: 0px; }
QSpinBox::up-button, QDoubleSpinBox::up-button { border: none; width: 16px; }
QSpinBox::down-button, QDoubleSpinBox::down-button { border: none; width: 16px; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url($res/common/arrow_up.png); width: 12px; height: 12px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url($res/common/arrow_down.png); width: 12px; height: 12px; }

/* Main-window title bar. */
CWindowTitleBar#title_bar { background: $title; border: none; border-bottom: 1px solid $line; }
CWindowTitleBar#title_bar[active="true"] { background: $title; }
CWindowTitleBar#title_bar[active="false"] { background: $title_off; }
CWindowTitleBar QPushButton, QWKDialogBar QPushButton, CStyleTitleBar QPushButton, CDialogTitleBar QPushButton {
    border: none; border-radius: 4px; background: transparent; padding: 0px;
}
CWindowTitleBar QPushButton:hover, QWKDialogBar QPushButton:hover, CStyleTitleBar QPushButton:hover, CDialogTitleBar QPushButton:hover { background: $hover; }
CWindowTitleBar QPushButton:pressed, QWKDialogBar QPushButton:pressed, CStyleTitleBar QPushButton:pressed, CDialogTitleBar QPushButton:pressed { background: $pressed; }
QPushButton#min_button { image: url($res/title/min.png); }
QPushButton#max_button { image: url($res/title/max.png); }
QPushButton#max_button:checked { image: url($res/title/restore.png); }
QPushButton#max_button[MaxState="true"] { image: url($res/title/restore.png); }
QPushButton#close_button { image: url($res/title/close.png); }
QPushButton#close_button:hover { background: $danger; image: url($res/title/close_hover.png); }
QPushButton#menu_button { image: url($res/title/menu.png); }
QPushButton#feedback_button { image: url($res/title/feedback.png); }
QPushButton#message_button { image: url($res/title/message.png); }
QLabel#label_separator { background: $line; }

/* Dialog frames and their title bars. */
QWKDialog { background: transparent; qproperty-shadowActiveColor: $shadow; qproperty-shadowDeactiveColor: $shadow_off; }
QWKDialogBar#title_bar, CStyleTitleBar, CDialogTitleBar { background: transparent; border: none; }
QLabel#bar_title, QLabel#label_title_ { color: $deep; font-size: 14px; font-weight: bold; }
QLabel#label_logo { border-image: url($res/main/logo_kl.png); }
QWidget#widget_content { background: $bg; border: 1px solid $line; border-radius: 10px; }
QWidget#widget_content[active="false"] { border-color: $panel; }
QWidget#widget_body { background: transparent; }
QWidget#widget_bk { background: $bg; border-radius: 10px; }
QWidget#widget_shadow { background: $bg; border-radius: 10px; }
QWidget#main_widget { background: transparent; }
QWidget#widget_container_no { background: $bg; }
QWidget#widget_container_shadow { background: $bg; border: 1px solid $line; border-radius: 10px; }
QWidget#widget_container_shadow[MaxState="true"] { border: none; border-radius: 0px; }
QLabel#label_mask { background: $mask; border-radius: 10px; }
QLabel#label_mask_no { background: $mask; }
QWidget#titleBar { background: $title; }
QLabel#testLabel { background: $panel; }

/* Prompts of the application core. */
TRPromptDialog QLabel#label_title { color: $deep; font-size: 15px; font-weight: bold; }
TRPromptDialog QLabel#label_text { color: $text; font-size: 13px; }
TRPromptDialog QPushButton#button_cancel { min-width: 72px; }
TRPromptDialog QPushButton#button_ok, QPushButton#button_ok { color: #FFFFFF; background: $accent; border: 1px solid $accent; min-width: 72px; }
QPushButton#button_ok:hover { background: $accent_hover; border-color: $accent_hover; }
QPushButton#button_ok:pressed { background: $accent_pressed; border-color: $accent_pressed; }
QPushButton#button_ok:disabled { color: $bg; background: $dis; border-color: $dis; }
QPushButton#button_cancel { color: $text; background: $bg; border: 1px solid $line; }
QPushButton#button_cancel:hover { background: $hover; }
QCheckBox#chk_box { color: $grey; }

/* The widget-based file dialog: its lists and headers take the skin, not the style's light palette. */
QFileDialog QAbstractItemView {
    color: $text; background: $edit; border: 1px solid $line; outline: 0px;
    selection-background-color: $select; selection-color: $deep;
}
QFileDialog QHeaderView { background: $panel; border: none; }
QFileDialog QHeaderView::section {
    color: $text; background: $panel; border: none; border-right: 1px solid $line; border-bottom: 1px solid $line; padding: 4px 6px;
}
QFileDialog QToolButton { color: $text; background: transparent; border: none; border-radius: 4px; padding: 2px; }
QFileDialog QToolButton:hover { background: $hover; }

/* Bubbles and popups. */
BubbleWidget { qproperty-bubbleColor: $bg; qproperty-shadowColor: $shadow; }
CShadowWidget { qproperty-shadowColor: $shadow; }
QWidget#popup_content { background: $bg; border: 1px solid $line; border-radius: 8px; }
BubbleTip QLabel#label_text, BubbleTipWidget QLabel#label_text { color: $text; padding: 4px 8px; }

/* Busy indicators: numbered frames in a folder. */
CGifLabel { qproperty-gifPath: ":/res/skin/$skin/resoures/common/loading/"; qproperty-gifStep: 12; }
CGifButton { qproperty-gifPath: ":/res/skin/$skin/resoures/common/loading_white/"; qproperty-gifStep: 12; }
LoadBox { background: $bg; border: 1px solid $line; border-radius: 8px; }
LoadBox#mask_margin { background: $mask; border: none; border-radius: 10px; }

/* Edits with buttons. */
QPushButton#button_clear { border: none; background: transparent; image: url($res/common/edit_clear.png); }
QPushButton#button_browse { border: none; background: transparent; image: url($res/common/edit_browse.png); }
QPushButton#edit_button { border: none; background: transparent; image: url($res/common/edit_browse.png); }
QPushButton#edit_switch { border: none; background: transparent; image: url($res/main/tab/tab_close.png); }
QLabel#label_line { background: $line; }
CElidedLabel, ElidedLabel { color: $text; }

/* Labels, error line, colour button, selection frame, scroll box. */
QLabel#label_red_dot { border-image: url($res/common/red_dot.png); }
QLabel#label_red_dot_mini { border-image: url($res/common/red_dot.png); }
CErrorWidget QLabel#label_icon { image: url($res/toolbox/icon_failed.png); }
CErrorWidget QLabel#label_message, QLabel#label_message { color: $danger; }
QLabel#label_menudown { image: url($res/common/arrow_down.png); }
QLabel#label_a { border: none; }
QLabel#label_move { background: transparent; border: 1px dashed $accent; }
QLabel#label_point { border-image: url($res/common/point.png); }
QLabel#label_point_ex { border-image: url($res/common/point.png); }
QPushButton#button_left { border: none; background: transparent; image: url($res/common/arrow_left.png); }
QPushButton#button_left:disabled { image: url($res/common/arrow_left_dis.png); }
QPushButton#button_right { border: none; background: transparent; image: url($res/common/arrow_right.png); }
QPushButton#button_right:disabled { image: url($res/common/arrow_right_dis.png); }
QLabel#icon_button_icon { background: transparent; }
QLabel#icon_button_text { color: $text; background: transparent; }
CImageButton { qproperty-iconSize: 16px 16px; qproperty-leftMargin: 12; }
CImageButton QLabel#label_icon { background: transparent; }
"""

# Application shell and start page.
MAIN = r"""
/* Main window: home button, tab bar, tab list. */
QPushButton#button_home, QPushButton#button_home_kl, QPushButton#button_home_tr, QPushButton#button_home_pl {
    border: none; border-radius: 6px; background: transparent; image: url($res/main/logo_kl.png); padding: 4px;
}
QPushButton#button_home:hover, QPushButton#button_home_kl:hover, QPushButton#button_home_tr:hover, QPushButton#button_home_pl:hover { background: $hover; }
QPushButton#button_home:checked, QPushButton#button_home_kl:checked, QPushButton#button_home_tr:checked, QPushButton#button_home_pl:checked { background: $pressed; }
QPushButton#tab_add { border: none; border-radius: 6px; background: transparent; image: url($res/main/tab/tab_add.png); }
QPushButton#tab_add:hover { background: $hover; }
QPushButton#tab_num { color: $text; background: $panel; border: 1px solid $line; border-radius: 6px; padding: 0px 6px; font-size: 12px; }
QPushButton#tab_num:hover { background: $hover; }
QPushButton#tab_close { border: none; border-radius: 4px; background: transparent; image: url($res/main/tab/tab_close.png); }
QPushButton#tab_close:hover { background: $pressed; image: url($res/main/tab/tab_close_hover.png); }
CTabBar {
    font-size: 12px;
    qproperty-hoverColor: $tab_hover; qproperty-pressedColor: $tab_pressed;
    qproperty-normalTextColor: $tab_text; qproperty-hoverTextColor: $tab_text_hover;
    qproperty-separatorColor: $tab_sep; qproperty-closeIcon: "url($res/main/tab/tab_close.png)";
}
CTabBar QPushButton#tab_close { border: none; border-radius: 8px; background: transparent; image: none; $tab_pic: url($res/main/tab/tab_close.png); }
CTabBar QPushButton#tab_close:hover { background: $tab_btn_hover; $tab_pic: url($res/main/tab/tab_close_hover.png); }
CTabBar QPushButton#tab_close:pressed { background: $tab_btn_pressed; $tab_pic: url($res/main/tab/tab_close_hover.png); }
QMenu#menu_normal { background: $bg; }
QListWidget#list_widget, QListView#list_view { background: $bg; border: 1px solid $line; border-radius: 6px; outline: 0px; }
QListWidget#list_widget::item, QListView#list_view::item { height: 32px; color: $text; padding-left: 8px; }
QListWidget#list_widget::item:hover, QListView#list_view::item:hover { background: $hover; }
QListWidget#list_widget::item:selected, QListView#list_view::item:selected { background: $pressed; color: $deep; }
CTabListWidget { background: transparent; }
CTabListWidget QListView#list_view { background: $list_bg; border: $list_border; border-radius: 10px; padding: 4px; }
CTabListView#list_view::item { background: transparent; border-radius: 6px; }
CTabListView#list_view::item:hover { background: $list_hover; }
CTabListView#list_view::item:selected { background: $list_pressed; }
CTabListView#list_view::item:selected:!active { background: $list_inactive; }
CTabListView {
    qproperty-textColor: $list_text; qproperty-hoverColor: $list_hover; qproperty-pressedColor: $list_pressed;
    qproperty-closeNormalIcon: url($res/main/tab/tab_close.png);
    qproperty-closeHoverIcon: url($res/main/tab/tab_close_hover.png);
    qproperty-checkedIcon: url($res/main/tab/tab_checked.png);
}
QLabel#label_normal { color: $text; font-size: 13px; }
QLabel#label_gray { color: $grey; font-size: 12px; }
QLabel#label_title { color: $deep; font-size: 16px; font-weight: bold; }
QLabel#label_text { color: $grey; font-size: 12px; }
QComboBox#combo_box { min-height: 24px; }
QLineEdit#line_edit { min-height: 24px; }
QSpinBox#spin_box { min-height: 24px; }
QRadioButton#radio_button { color: $text; }
QWidget#widget_back { background: $panel; border-radius: 6px; }
QPushButton#button_portrait, QPushButton#button_landscape { border: none; border-radius: 4px; background: transparent; padding: 4px 12px; }
QPushButton#button_portrait:checked, QPushButton#button_landscape:checked { background: $bg; color: $accent; }
QPushButton#button_option { border: 1px solid $line; border-radius: 6px; background: $bg; }
QPushButton#button_option:checked { border: 2px solid $accent; }
QLabel#label_auto, QLabel#label_light, QLabel#label_dark { background: transparent; }
QPushButton#button_sort, QPushButton#button_menu, QPushButton#button_keep { border: none; border-radius: 6px; background: transparent; padding: 6px; }
QPushButton#button_sort:hover, QPushButton#button_menu:hover, QPushButton#button_keep:hover { background: $hover; }

/* Document tab: the surround of the pages. */
CPdfView#pdf_view { background: $surround; }

/* Start page. */
HomePage { background: $bg; }
QWidget#widget_panel { background: $panel; border: none; border-right: 1px solid $line; }
QLabel#panel_title { color: $deep; font-size: 20px; font-weight: bold; }
QPushButton#button_tool { background: $hover; border: 1px solid transparent; border-radius: 10px; }
QPushButton#button_tool:hover, QPushButton#button_tool:pressed { background: transparent; border: 1px solid $accent; }
QLabel#tool_edit { border-image: url($res/main/home/tool_edit.png); }
QLabel#tool_batch { border-image: url($res/main/home/tool_batch.png); }
QLabel#tool_comp { border-image: url($res/main/home/tool_compress.png); }
QLabel#tool_create { border-image: url($res/main/home/tool_create.png); }
QLabel#tool_print { border-image: url($res/main/home/tool_print.png); }
QLabel#tool_organize { border-image: url($res/main/home/tool_organize.png); }
QLabel#tool_encrypt { border-image: url($res/main/home/tool_encrypt.png); }
QLabel#label_new { border-image: url($res/main/home/label_new.png); color: transparent; }
QLabel#list_private { border-image: url($res/main/home/list_private.png); }
QLabel#list_empty { border-image: url($res/main/home/list_empty.png); }
QPushButton#button_list, QPushButton#button_icon, QPushButton#clear_button, QPushButton#button_private {
    border: none; border-radius: 6px; padding: 6px; background: transparent;
}
QPushButton#button_list:hover, QPushButton#button_icon:hover, QPushButton#clear_button:hover, QPushButton#button_private:hover { background: $hover; }
QPushButton#button_list:pressed, QPushButton#button_icon:pressed, QPushButton#clear_button:pressed, QPushButton#button_private:pressed,
QPushButton#button_list:checked, QPushButton#button_icon:checked { background: $pressed; }
QPushButton#button_list { image: url($res/main/home/button_list.png); }
QPushButton#button_list:disabled { image: url($res/main/home/button_list_dis.png); }
QPushButton#button_icon { image: url($res/main/home/button_icon.png); }
QPushButton#button_icon:disabled { image: url($res/main/home/button_icon_dis.png); }
QPushButton#clear_button { image: url($res/main/home/clear_normal.png); }
QPushButton#clear_button:disabled { image: url($res/main/home/clear_disable.png); }
QPushButton#button_private { image: url($res/main/home/button_private.png); }
/* Only a scroll area's content: the prompts' panels are named widget_content too. */
HomePage QScrollArea, QWidget#qt_scrollarea_viewport > QWidget#widget_content, RecentPage, RecentPage QStackedWidget > QWidget { background: transparent; }
HomePage QLabel#label_title { color: $deep; font-size: 14px; font-weight: bold; }
HomePage QLabel#label_text { color: $grey; font-size: 12px; }
HomePage QLabel#label_normal { color: $deep; font-size: 16px; font-weight: bold; }
CFileListView#list_view { background: transparent; border: none; outline: 0px; }
CFileListView#list_view::item { background: transparent; border: none; border-radius: 6px; padding: 0px; }
CFileListView#list_view::item:hover { background: $rl_hover; }
CFileListView#list_view::item:selected { background: $rl_pressed; }
CFileListView#list_view {
    qproperty-backColor: $rl_back; qproperty-borderColor: $rl_border; qproperty-deepColor: $rl_deep;
    qproperty-lightColor: $rl_light; qproperty-hoverColor: $rl_hover; qproperty-pressedColor: $rl_pressed;
    qproperty-iconPath: "$res/main/home/";
}
CVTabWidget { background: transparent; }
QLabel#label_rect { background: $pressed; border-radius: 6px; }

/* Preferences: the dialog, its tab strip and its pages. */
SettingOption { background: $bg; border: 1px solid $line; }
CVTabWidget QPushButton { color: $text; background: transparent; border: none; border-radius: 6px; padding: 0px 10px; text-align: left; }
CVTabWidget QPushButton:hover { background: $pressed; }
CVTabWidget QPushButton:pressed, CVTabWidget QPushButton:checked { background: transparent; }
GeneralOption QLabel#panel_title, DisplayOption QLabel#panel_title, BlankOption QLabel#panel_title, MenuOption QLabel#panel_title {
    color: $deep; font-size: 14px; font-weight: bold;
}
GeneralOption QWidget#widget_panel, DisplayOption QWidget#widget_panel, BlankOption QWidget#widget_panel, MenuOption QWidget#widget_panel {
    background: $panel; border: none; border-radius: 8px;
}
GeneralOption QPushButton#button_option { color: $text; padding: 96px 0px 0px 0px; }
GeneralOption QPushButton#button_option:checked { color: $accent; }
QLabel#label_auto { border-image: url($res/main/setting/skin_auto.png); }
QLabel#label_light { border-image: url($res/main/setting/skin_light.png); }
QLabel#label_dark { border-image: url($res/main/setting/skin_dark.png); }
QPushButton#button_keep { padding: 0px; image: url($res/main/setting/button_unlock.png); }
QPushButton#button_keep:checked { image: url($res/main/setting/button_lock.png); }
QPushButton#button_keep:disabled { image: url($res/main/setting/button_unlock_dis.png); }
QPushButton#button_keep:checked:disabled { image: url($res/main/setting/button_lock_dis.png); }
QPushButton#button_portrait { qproperty-icon: url($res/main/setting/icon_portrait.png); }
QPushButton#button_landscape { qproperty-icon: url($res/main/setting/icon_landscape.png); }

/* Default-viewer guide. */
AssocGuidBox { background: $panel; }
AssocGuidBox QLabel#label_title { color: $deep; font-size: 16px; font-weight: bold; }
QLabel#img_step1 { border: none; border-image: url($res/main/assoc/img_step1.png); }
QLabel#img_to { border: none; border-image: url($res/main/assoc/img_to.png); }
QLabel#img_step2 { border: none; border-image: url($res/main/assoc/img_step2.png); }
QWidget#widget_button { background: $bg; border-bottom-left-radius: 10px; border-bottom-right-radius: 10px; }
"""

# PDF tools window.
TOOLS = r"""
/* PDF tools window. */
QMainWindow#box_border { background: $bg; }
QLabel#label_normal { color: $text; font-size: 13px; }
QLabel#label_gray { color: $grey; font-size: 12px; }
/* The image grid paints its tiles itself, with these colours and pictures. */
CImageListView {
    background: transparent; border: none; qproperty-iconPath: ":/toolbox/tool/";
    qproperty-textColor: $text; qproperty-backColor: $tile_back; qproperty-borderColor: $tile_border;
}
CImageListView::item { border-radius: 6px; background: $tile; }
CImageListView::item:selected { background: $select; border: 1px solid $accent; }
QLabel#title_logo, QLabel#title_logo_kl, QLabel#title_logo_tr, QLabel#title_logo_pl { border-image: url($res/toolbox/logo_kl.png); }
QCheckBox#chk_fold { color: $grey; font-size: 12px; spacing: 4px; }
QCheckBox#chk_fold::indicator { width: 16px; height: 16px; image: url($res/common/arrow_right.png); }
QCheckBox#chk_fold::indicator:checked { image: url($res/common/arrow_down.png); }
/* The tool bar: the home button and the tabs draw their icons from these properties. */
CImageButton#tool_home, CToolTab#tool_2word, CToolTab#tool_2excel, CToolTab#tool_2ppt, CToolTab#tool_2image, CToolTab#tool_office2, CToolTab#tool_image2, CToolTab#tool_compress, CToolTab#tool_merge, CToolTab#tool_split {
    color: $text; background: transparent; border: none; border-radius: 6px; text-align: left;
    padding-left: 52px; qproperty-iconSize: 20px 20px; qproperty-leftMargin: 24;
}
CImageButton#tool_home { font-size: 14px; }
CImageButton#tool_home:hover, CToolTab#tool_2word:hover, CToolTab#tool_2excel:hover, CToolTab#tool_2ppt:hover, CToolTab#tool_2image:hover, CToolTab#tool_office2:hover, CToolTab#tool_image2:hover, CToolTab#tool_compress:hover, CToolTab#tool_merge:hover, CToolTab#tool_split:hover { background: $hover; }
CImageButton#tool_home:checked, CToolTab#tool_2word:checked, CToolTab#tool_2excel:checked, CToolTab#tool_2ppt:checked, CToolTab#tool_2image:checked, CToolTab#tool_office2:checked, CToolTab#tool_image2:checked, CToolTab#tool_compress:checked, CToolTab#tool_merge:checked, CToolTab#tool_split:checked { background: $pressed; color: $deep; }
CImageButton#tool_home:disabled, CToolTab#tool_2word:disabled, CToolTab#tool_2excel:disabled, CToolTab#tool_2ppt:disabled, CToolTab#tool_2image:disabled, CToolTab#tool_office2:disabled, CToolTab#tool_image2:disabled, CToolTab#tool_compress:disabled, CToolTab#tool_merge:disabled, CToolTab#tool_split:disabled { color: $dis; }
CImageButton#tool_home { qproperty-iconNormal: ":/toolbox/home/tool_home.png"; qproperty-iconDisable: ":/toolbox/home/tool_home.png"; }
CImageButton#tool_2word, CToolTab#tool_2word { qproperty-iconNormal: ":/toolbox/home/tool_2word.png"; qproperty-iconDisable: ":/toolbox/home/tool_2word.png"; }
CImageButton#tool_2excel, CToolTab#tool_2excel { qproperty-iconNormal: ":/toolbox/home/tool_2excel.png"; qproperty-iconDisable: ":/toolbox/home/tool_2excel.png"; }
CImageButton#tool_2ppt, CToolTab#tool_2ppt { qproperty-iconNormal: ":/toolbox/home/tool_2ppt.png"; qproperty-iconDisable: ":/toolbox/home/tool_2ppt.png"; }
CImageButton#tool_2image, CToolTab#tool_2image { qproperty-iconNormal: ":/toolbox/home/tool_2image.png"; qproperty-iconDisable: ":/toolbox/home/tool_2image.png"; }
CImageButton#tool_office2, CToolTab#tool_office2 { qproperty-iconNormal: ":/toolbox/home/tool_office2.png"; qproperty-iconDisable: ":/toolbox/home/tool_office2.png"; }
CImageButton#tool_image2, CToolTab#tool_image2 { qproperty-iconNormal: ":/toolbox/home/tool_image2.png"; qproperty-iconDisable: ":/toolbox/home/tool_image2.png"; }
CImageButton#tool_compress, CToolTab#tool_compress { qproperty-iconNormal: ":/toolbox/home/tool_compress.png"; qproperty-iconDisable: ":/toolbox/home/tool_compress.png"; }
CImageButton#tool_merge, CToolTab#tool_merge { qproperty-iconNormal: ":/toolbox/home/tool_merge.png"; qproperty-iconDisable: ":/toolbox/home/tool_merge.png"; }
CImageButton#tool_split, CToolTab#tool_split { qproperty-iconNormal: ":/toolbox/home/tool_split.png"; qproperty-iconDisable: ":/toolbox/home/tool_split.png"; }
CToolTab QLabel#label_icon { background: transparent; }
CToolTab QLabel#label_red_dot { background: $danger; border-radius: 4px; }
QLabel#label_line { background: $line; }
QScrollArea#scroll_toolbar, QScrollArea#scroll_toolbar QWidget#widget_content { background: transparent; border: none; }
QMainWindow#box_border QStackedWidget#widget_pages, QStackedWidget#widget_main, QWidget#widget_tools, QStackedWidget#widget_stack { background: $bg; }
/* Home page and its cards. */
HomeTool, HomeTool QWidget#widget_content { background: $bg; border: none; }
HomeTool QLabel#label_title { color: $deep; font-size: 22px; font-weight: bold; }
HomeTool QLabel#label_gray { color: $grey; font-size: 13px; }
HomeTool QLabel#label_normal { color: $text; font-size: 14px; font-weight: bold; }
CToolButton#button_tool { background: $panel; border: 1px solid $line; border-radius: 8px; }
CToolButton#button_tool:hover { background: $hover; border-color: $accent; }
CToolButton#button_tool:pressed { background: $pressed; }
CToolButton#button_tool QLabel#label_normal { color: $text; font-size: 13px; font-weight: normal; background: transparent; }
/* Plugin page. */
PluginPage { background: $bg; }
PluginPage QLabel#label_title { color: $deep; font-size: 20px; font-weight: bold; }
PluginPage QLabel#label_gray { color: $grey; font-size: 13px; }
PluginPage QLabel#label_normal { color: $text; font-size: 13px; font-weight: bold; }
PluginPage QWidget#widget_panel { background: $panel; border: 1px solid $line; border-radius: 8px; }
PluginPage QPushButton#button_ok { color: #FFFFFF; background: $accent; border: none; border-radius: 6px; font-size: 14px; }
PluginPage QPushButton#button_ok:hover { background: $accent_hover; }
PluginPage QPushButton#button_ok:pressed { background: $accent_pressed; }
PluginPage QProgressBar { background: $line; border: none; border-radius: 3px; }
PluginPage QProgressBar::chunk { background: $accent; border-radius: 3px; }
QLabel#label_2word, QLabel#label_2excel, QLabel#label_2ppt, QLabel#label_2image, QLabel#label_office2,
QLabel#label_image2, QLabel#label_compress, QLabel#label_merge, QLabel#label_split { background: transparent; }
QLabel#label_2word { border-image: url(:/toolbox/home/tool_2word_big.png); }
QLabel#label_2excel { border-image: url(:/toolbox/home/tool_2excel_big.png); }
QLabel#label_2ppt { border-image: url(:/toolbox/home/tool_2ppt_big.png); }
QLabel#label_2image { border-image: url(:/toolbox/home/tool_2image_big.png); }
QLabel#label_office2 { border-image: url(:/toolbox/home/tool_office2_big.png); }
QLabel#label_image2 { border-image: url(:/toolbox/home/tool_image2_big.png); }
QLabel#label_compress { border-image: url(:/toolbox/home/tool_compress_big.png); }
QLabel#label_merge { border-image: url(:/toolbox/home/tool_merge_big.png); }
QLabel#label_split { border-image: url(:/toolbox/home/tool_split_big.png); }
QLabel#label_plugin, QLabel#label_plugin_kl { border-image: url($res/toolbox/label_plugin.png); }
QLabel#label_success { color: $ok; }
QLabel#label_failed { color: $danger; }
QLabel#label_add { color: $grey; }
CHScrollBox#tool_child { background: transparent; }
QPushButton#btn_add, QPushButton#button_add { color: #FFFFFF; background: $accent; border: 1px solid $accent; border-radius: 6px; padding: 4px 12px; }
QPushButton#btn_add:hover, QPushButton#button_add:hover { background: $accent_hover; }
QPushButton#btn_clear, QPushButton#button_delete, QPushButton#button_folder, QPushButton#button_file { border: none; border-radius: 6px; background: transparent; padding: 4px; }
QPushButton#btn_clear:hover, QPushButton#button_delete:hover, QPushButton#button_folder:hover, QPushButton#button_file:hover { background: $hover; }
QPushButton#btn_clear { color: $text; qproperty-icon: url($res/toolbox/button_clear.png); qproperty-iconSize: 16px 16px; }
QPushButton#button_delete { image: url($res/toolbox/button_clear.png); }
QPushButton#button_folder { image: url($res/toolbox/button_folder.png); }
QPushButton#button_file { image: url($res/toolbox/icon_file.png); }
QWidget#widget_head { background: $panel; border-bottom: 1px solid $line; }
QWidget#widget_mask { background: $mask; }
"""


def main():
    for skin, colours in COLOURS.items():
        values = dict(colours, **TAB_BAR_COLOURS[skin], **RECENT_COLOURS[skin], **TILE_COLOURS[skin], skin=skin, res=":/res/skin/%s/resoures" % skin)
        folder = "skin/%s/qss" % skin
        os.makedirs(folder, exist_ok=True)
        for name, rules in (("controls", CONTROLS), ("main", MAIN), ("tools", TOOLS)):
            text = Template(rules).substitute(values).lstrip("\n")
            with open(os.path.join(folder, name + ".qss"), "w", encoding="utf-8") as f:
                f.write(text)


if __name__ == "__main__":
    main()
