#!/usr/bin/env python3
"""Writes the .ts sources of the program's translations.

Most texts are looked up in the context "QObject"; a class that translates with
its own tr() looks them up under its class name, so CLASS_TEXTS repeats those
texts under each such class. The English file carries the source texts only;
each other language gives its texts in the tables below.
Run from res/: python3 tools/make-translations.py
"""
from xml.sax.saxutils import escape
import os

MAIN = {
    "OK": "OK", "Yes": "Ja", "No": "Nein", "Cancel": "Abbrechen", "Close": "Schließen",
    "Save": "Speichern", "Save All": "Alle speichern", "Open": "Öffnen", "Yes to All": "Ja, alle",
    "No to All": "Nein, keine", "Abort": "Abbrechen", "Retry": "Wiederholen", "Ignore": "Ignorieren",
    "Discard": "Verwerfen", "Help": "Hilfe", "Apply": "Anwenden", "Reset": "Zurücksetzen",
    "Restore Defaults": "Standard wiederherstellen",
    "Feedback": "Feedback", "Messages": "Nachrichten", "Menu": "Menü", "Later": "Später",
    "Give Feedback": "Feedback geben", "Do you enjoy %1?": "Gefällt Ihnen %1?",
    "Tell us what you think, it helps us make it better.":
        "Sagen Sie uns Ihre Meinung, sie hilft uns, das Programm zu verbessern.",
    "Failed to Open": "Öffnen fehlgeschlagen",
    "The file might have been moved, damaged, or deleted.":
        "Die Datei wurde möglicherweise verschoben, beschädigt oder gelöscht.",
    "Do you want to close all tabs or the current tab?":
        "Möchten Sie alle Tabs oder nur den aktuellen Tab schließen?",
    "Always close all tabs": "Immer alle Tabs schließen",
    "Close Current Tab": "Aktuellen Tab schließen", "Close All Tabs": "Alle Tabs schließen",
    "Do you want to set %1 as your default PDF viewer?":
        "Möchten Sie %1 als Standard-PDF-Betrachter festlegen?",
    "Don't show again": "Nicht mehr anzeigen",
    "Two Steps to Set %1 as the Default PDF Viewer": "Zwei Schritte, um %1 als Standard-PDF-Betrachter festzulegen",
    "Startup Page": "Startseite", "Open PDF": "PDF öffnen", "Open Tabs": "Geöffnete Tabs", "Home": "Start",
    "Are you sure to clear all the records?": "Möchten Sie wirklich alle Einträge löschen?", "Clear": "Leeren",
    "Preferences": "Einstellungen", "Appearance": "Erscheinungsbild", "About": "Über",
    "User Guide": "Benutzerhandbuch", "FAQ": "FAQ", "Support Center": "Support-Center",
    "Check for Updates": "Nach Updates suchen", "Create Desktop Shortcut": "Desktop-Verknüpfung erstellen",
    "Set as Default": "Als Standard festlegen", "Light": "Hell", "Dark": "Dunkel", "Follow System": "Systemeinstellung",
    "Open Recents": "Zuletzt geöffnet", "Create PDF": "PDF erstellen", "Save As": "Speichern unter",
    "Export to": "Exportieren nach", "Image": "Bild", "Open File Location": "Dateispeicherort öffnen",
    "Document Properties": "Dokumenteigenschaften", "Print": "Drucken", "Share": "Teilen",
    "Close Tab": "Tab schließen", "Close Other Tabs": "Andere Tabs schließen", "Rename": "Umbenennen",
    "Open in New Window": "In neuem Fenster öffnen", "Pin": "Anheften", "Unpin": "Lösen",
    "Remove from List": "Aus Liste entfernen", "Recents": "Zuletzt verwendet", "Popular Tools": "Beliebte Werkzeuge",
    "Password": "Kennwort", "Language": "Sprache", "General": "Allgemein", "Display": "Anzeige",
    # The document menus, the new-document paper sizes and the main window's notices.
    "File": "Datei",
    "Open Recents": "Zuletzt geöffnet",
    "Create PDF": "PDF erstellen",
    "Close Tab": "Tab schließen",
    "Close Window": "Fenster schließen",
    "Close All Windows": "Alle Fenster schließen",
    "Save As": "Speichern unter",
    "Export to": "Exportieren nach",
    "Image": "Bild",
    "Open File Location": "Dateispeicherort öffnen",
    "Share": "Teilen",
    "Document Properties": "Dokumenteigenschaften",
    "Print": "Drucken",
    "Preferences": "Einstellungen",
    "Rename": "Umbenennen",
    "Open in New Window": "In neuem Fenster öffnen",
    "Close Other Tabs": "Andere Tabs schließen",
    "Edit": "Bearbeiten",
    "Undo": "Rückgängig",
    "Redo": "Wiederholen",
    "Cut": "Ausschneiden",
    "Copy": "Kopieren",
    "Paste": "Einfügen",
    "Delete": "Löschen",
    "Select All": "Alles auswählen",
    "View": "Ansicht",
    "Display": "Anzeige",
    "Single Page View": "Einzelseite",
    "Single Page Scrolling": "Einzelseite fortlaufend",
    "Two Page View": "Doppelseite",
    "Two Page Scrolling": "Doppelseite fortlaufend",
    "Thumbnails": "Miniaturansichten",
    "Bookmarks": "Lesezeichen",
    "Annotations": "Kommentare",
    "Attachments": "Anhänge",
    "Zoom": "Zoom",
    "Zoom In": "Vergrößern",
    "Zoom Out": "Verkleinern",
    "Actual Size": "Originalgröße",
    "Fit Page": "Ganze Seite",
    "Fit Width": "Seitenbreite",
    "Fit Height": "Seitenhöhe",
    "Enter Read Mode": "Lesemodus",
    "Go": "Gehe zu",
    "First Page": "Erste Seite",
    "Last Page": "Letzte Seite",
    "Previous Page": "Vorherige Seite",
    "Next Page": "Nächste Seite",
    "Up": "Nach oben",
    "Down": "Nach unten",
    "Go to Page": "Gehe zu Seite",
    "Window": "Fenster",
    "Minimum": "Minimieren",
    "Move Window to Left Side of Screen": "Fenster an linken Bildschirmrand",
    "Move Window to Right Side of Screen": "Fenster an rechten Bildschirmrand",
    "Replace Tiled Window": "Gekacheltes Fenster ersetzen",
    "Show Next Tab": "Nächsten Tab zeigen",
    "Show Previous Tab": "Vorherigen Tab zeigen",
    "Move Tab to New Window": "Tab in neues Fenster verschieben",
    "Bring All to Front": "Alle nach vorne bringen",
    "Appearance": "Erscheinungsbild",
    "Light": "Hell",
    "Dark": "Dunkel",
    "Create Desktop Shortcut": "Desktop-Verknüpfung erstellen",
    "Set as Default": "Als Standard festlegen",
    "User Guide": "Benutzerhandbuch",
    "FAQ": "FAQ",
    "Support Center": "Support-Center",
    "Check for Updates": "Nach Updates suchen",
    "About": "Über",
    "Unsupported file format.": "Nicht unterstütztes Dateiformat.",
    "A0 (841 x 1189 mm)": "A0 (841 x 1189 mm)",
    "A1 (594 x 841 mm)": "A1 (594 x 841 mm)",
    "A2 (420 x 594 mm)": "A2 (420 x 594 mm)",
    "A3 (297 x 420 mm)": "A3 (297 x 420 mm)",
    "A4 (210 x 297 mm)": "A4 (210 x 297 mm)",
    "A5 (148 x 210 mm)": "A5 (148 x 210 mm)",
    "A6 (105 x 148 mm)": "A6 (105 x 148 mm)",
    "B1 (707 x 1000 mm)": "B1 (707 x 1000 mm)",
    "B2 (500 x 707 mm)": "B2 (500 x 707 mm)",
    "B3 (353 x 500 mm)": "B3 (353 x 500 mm)",
    "B4 (250 x 353 mm)": "B4 (250 x 353 mm)",
    "B5 (176 x 250 mm)": "B5 (176 x 250 mm)",
    "B6 (125 x 176 mm)": "B6 (125 x 176 mm)",
    "ANSI A (216 x 279 mm)": "ANSI A (216 x 279 mm)",
    "ANSI B (279 x 432 mm)": "ANSI B (279 x 432 mm)",
    "ANSI C (432 x 559 mm)": "ANSI C (432 x 559 mm)",
    "ANSI D (559 x 864 mm)": "ANSI D (559 x 864 mm)",
    "JIS B2 (515 x 728 mm)": "JIS B2 (515 x 728 mm)",
    "JIS B3 (364 x 515 mm)": "JIS B3 (364 x 515 mm)",
    "JIS B4 (257 x 364 mm)": "JIS B4 (257 x 364 mm)",
    "JIS B5 (182 x 257 mm)": "JIS B5 (182 x 257 mm)",
    # Start page, recents panel, preferences, main window and document tab.
    "Edit PDF": "PDF bearbeiten",
    "Edit text, images and links in your PDF effortlessly": "Text, Bilder und Links in Ihrer PDF mühelos bearbeiten",
    "Batch Process": "Stapelverarbeitung",
    "Batch convert PDFs to Word, Excel, PowerPoint, images, etc.":
        "PDFs stapelweise in Word, Excel, PowerPoint, Bilder usw. konvertieren",
    "Reduce your PDF file size without lossing quality.": "Verkleinern Sie Ihre PDF-Datei ohne Qualitätsverlust.",
    "Create a Blank Page PDF in a second": "In einer Sekunde eine PDF mit leeren Seiten erstellen",
    "Print PDF": "PDF drucken", "Print your PDF document quickly and easily": "Drucken Sie Ihr PDF-Dokument schnell und einfach",
    "Organize PDFs": "PDFs organisieren",
    "Simply sort, add, delete PDF pages and etc.": "PDF-Seiten einfach sortieren, hinzufügen, löschen usw.",
    "Encrypt PDF": "PDF verschlüsseln",
    "Password protect your PDF from unauthorized access": "Schützen Sie Ihre PDF mit einem Passwort vor unbefugtem Zugriff",
    "You've gone Incognito": "Sie sind jetzt im Inkognito-Modus",
    "The history of the files you have viewed will not be saved.":
        "Der Verlauf der angesehenen Dateien wird nicht gespeichert.",
    "Incognito Mode": "Inkognito-Modus", "List View": "Listenansicht", "Grid View": "Rasteransicht",
    "Files you have recently viewed or worked with will be listed here":
        "Hier werden die Dateien aufgeführt, die Sie zuletzt angesehen oder bearbeitet haben",
    "Blank PDF": "Leere PDF", "Set %1 as default PDF reader": "%1 als Standard-PDF-Reader festlegen",
    "Return to the startup page when all tabs are closed": "Zur Startseite zurückkehren, wenn alle Tabs geschlossen sind",
    "Quit program when all windows are closed": "Programm beenden, wenn alle Fenster geschlossen sind",
    "Restore last view settings when reopening documents":
        "Letzte Ansichtseinstellungen beim erneuten Öffnen von Dokumenten wiederherstellen",
    "Open converted PDFs after conversion": "Konvertierte PDFs nach der Konvertierung öffnen",
    "Send usage data (program version, device id, features used)":
        "Nutzungsdaten senden (Programmversion, Geräte-ID, verwendete Funktionen)",
    "Display Language": "Anzeigesprache", "Default Page View": "Standard-Seitenansicht",
    "Default Page Layout": "Standard-Seitenlayout", "Default Cursor": "Standard-Zeiger",
    "Select": "Auswählen", "Hand": "Hand", "File Name": "Dateiname", "Pages": "Seiten",
    "Page Size": "Seitengröße", "Fixed Size": "Feste Größe", "Custom": "Benutzerdefiniert",
    "Orientation": "Ausrichtung", "Portrait": "Hochformat", "Landscape": "Querformat",
    "Lock aspect ratio": "Seitenverhältnis sperren", "Unlock aspect ration": "Seitenverhältnis entsperren",
    "Width": "Breite", "Page": "Seite",
    "Quick Access": "Schnellzugriff", "For PDF Files": "Für PDF-Dateien", "For Other Files": "Für andere Dateien",
    'Add "%1" to context menu': '„%1“ zum Kontextmenü hinzufügen', "Edit with %1": "Mit %1 bearbeiten",
    "%1 Converter": "%1 Konverter",
    "Step 1": "Schritt 1", "Step 2": "Schritt 2",
    "Click %1 below, then click %2 in the pop-up.": "Klicken Sie unten auf %1 und dann im Fenster auf %2.",
    "Select %1 from the list, then click %2 to apply changes.":
        "Wählen Sie %1 aus der Liste und klicken Sie dann auf %2, um die Änderungen zu übernehmen.",
    "Change": "Ändern",
    "Shortcut already exists.": "Die Verknüpfung existiert bereits.",
    "Shortcut successfully created!": "Die Verknüpfung wurde erstellt!",
    "Failed to create shortcuts.": "Die Verknüpfung konnte nicht erstellt werden.",
    "This attachment cannot be opened because it could run a program.":
        "Dieser Anhang kann nicht geöffnet werden, da er ein Programm ausführen könnte.",
    "Open this attachment with the default application of your desktop?":
        "Diesen Anhang mit der Standardanwendung Ihres Desktops öffnen?",
    "Version %1": "Version %1",
    "%1 is protected. Please enter a Document Open Password.":
        "%1 ist geschützt. Bitte geben Sie das Kennwort zum Öffnen des Dokuments ein.",
    "Enter the password": "Kennwort eingeben", "Incorrect password. Please try again.":
        "Falsches Kennwort. Bitte versuchen Sie es erneut.",
    'Do you want to save the changes to "%1"?': 'Möchten Sie die Änderungen an „%1“ speichern?',
    "Don't Save": "Nicht speichern",
    "File name:": "Dateiname:", "A file with this name already exists.": "Eine Datei mit diesem Namen existiert bereits.",
    "The file could not be renamed: %1": "Die Datei konnte nicht umbenannt werden: %1",
    "The file name cannot be empty.": "Der Dateiname darf nicht leer sein.",
    'The file name cannot contain "/".': 'Der Dateiname darf kein „/“ enthalten.',
    "The file name is too long.": "Der Dateiname ist zu lang.",
    "The new name is the same as the old one.": "Der neue Name ist derselbe wie der alte.",
    # The document tab's commands.
    'Not available in this version: the document view has no text selection or side panels.': 'In dieser Version nicht verfügbar: Die Dokumentansicht hat keine Textauswahl und keine Seitenleisten.',
    'AES 128-bit': 'AES 128 Bit',
    'AES 256-bit': 'AES 256 Bit',
    'RC4 128-bit': 'RC4 128 Bit',
    'Allow changing the document': 'Ändern des Dokuments erlauben',
    'Allow comments and form filling': 'Kommentare und Ausfüllen von Formularen erlauben',
    'Allow copying text and images': 'Kopieren von Text und Bildern erlauben',
    'Allow printing': 'Drucken erlauben',
    'Confirm password': 'Kennwort bestätigen',
    'Encrypt': 'Verschlüsseln',
    'Enter a password to open the document or to change its permissions.': 'Geben Sie ein Kennwort zum Öffnen des Dokuments oder zum Ändern seiner Berechtigungen ein.',
    'Password to change the permissions:': 'Kennwort zum Ändern der Berechtigungen:',
    'Password to open the document:': 'Kennwort zum Öffnen des Dokuments:',
    'The passwords do not match.': 'Die Kennwörter stimmen nicht überein.',
    'The two passwords must differ: the permissions would bind no one.': 'Die beiden Kennwörter müssen sich unterscheiden, sonst binden die Berechtigungen niemanden.',
    'Close (Esc)': 'Schließen (Esc)',
    'Find in document': 'Im Dokument suchen',
    'Match case': 'Groß-/Kleinschreibung beachten',
    'Next (Enter)': 'Weiter (Eingabe)',
    'Not found': 'Nicht gefunden',
    'Page %1: %2 of %3': 'Seite %1: %2 von %3',
    'Previous (Shift+Enter)': 'Zurück (Umschalt+Eingabe)',
    'Searching...': 'Suche läuft...',
    'continued from the other end': 'am anderen Ende fortgesetzt',
    'There is no page %1: enter a number from 1 to %2.': 'Es gibt keine Seite %1: Geben Sie eine Zahl von 1 bis %2 ein.',
    '"%1" could not be saved. Check that the folder exists and that you may write to it.': '„%1“ konnte nicht gespeichert werden. Prüfen Sie, ob der Ordner existiert und Sie darin schreiben dürfen.',
    '"%1" was not saved: the signed document was repaired when it opened and cannot take changes without breaking its signatures.': '„%1“ wurde nicht gespeichert: Das signierte Dokument wurde beim Öffnen repariert und kann keine Änderungen aufnehmen, ohne seine Signaturen zu brechen.',
    '"%1" was not saved: this way of saving would break the signatures of the document.': '„%1“ wurde nicht gespeichert: Diese Art zu speichern würde die Signaturen des Dokuments brechen.',
    '%1 (%2 bytes)': '%1 (%2 Byte)',
    '%1 x %2 mm (%3 x %4 pt)': '%1 x %2 mm (%3 x %4 pt)',
    'Author': 'Autor',
    'Changing the security of this document needs its owner password.': 'Zum Ändern der Sicherheit dieses Dokuments ist das Besitzerkennwort nötig.',
    'Created': 'Erstellt',
    'Creator': 'Erstellt mit',
    'Encrypted': 'Verschlüsselt',
    'File size': 'Dateigröße',
    'Keywords': 'Stichwörter',
    'Location': 'Speicherort',
    'Modified': 'Geändert',
    'Not saved yet': 'Noch nicht gespeichert',
    'Open, save, print, export and document properties': 'Öffnen, Speichern, Drucken, Exportieren und Dokumenteigenschaften',
    'PDF Files (*.pdf)': 'PDF-Dateien (*.pdf)',
    'PDF version': 'PDF-Version',
    'Page size': 'Seitengröße',
    'Producer': 'PDF-Erzeuger',
    'Subject': 'Thema',
    'The document could not be printed.': 'Das Dokument konnte nicht gedruckt werden.',
    'The document does not allow printing.': 'Das Dokument erlaubt kein Drucken.',
    'Title': 'Titel',
    'Editing the text and images of a PDF is not available in this version.': 'Das Bearbeiten von Text und Bildern eines PDF ist in dieser Version nicht verfügbar.',
    'Encryption is not available in this version.': 'Verschlüsselung ist in dieser Version nicht verfügbar.',
    'Open Link': 'Link öffnen',
    'Organizing the pages of a PDF is not available in this version.': 'Das Organisieren der Seiten eines PDF ist in dieser Version nicht verfügbar.',
    'Printing is not available in this version.': 'Drucken ist in dieser Version nicht verfügbar.',
    'The document links to this address:\n\n%1\n\nOpen it in your browser?': 'Das Dokument verweist auf diese Adresse:\n\n%1\n\nIn Ihrem Browser öffnen?',
}

TOOLS = {
    "Home": "Start", "Convert from PDF": "Aus PDF konvertieren", "Convert to PDF": "In PDF konvertieren",
    "PDF Tools": "PDF-Werkzeuge", "To Word": "In Word", "To Excel": "In Excel", "To PowerPoint": "In PowerPoint",
    "To Image": "In Bild", "Office to PDF": "Office in PDF", "Image to PDF": "Bild in PDF",
    "Compress PDF": "PDF komprimieren", "Merge PDF": "PDF zusammenführen", "Split PDF": "PDF teilen",
    "Task in Progress": "Aufgabe läuft",
    "Your tasks are still in progress. Please wait for them to complete or cancel them before closing the window.":
        "Ihre Aufgaben laufen noch. Warten Sie, bis sie fertig sind, oder brechen Sie sie ab, bevor Sie das Fenster schließen.",
    "Download Not Finished": "Download nicht abgeschlossen",
    "The plugin isn't fully downloaded yet. Are you sure to cancel it?":
        "Das Plugin ist noch nicht vollständig heruntergeladen. Möchten Sie wirklich abbrechen?",
    "Cancel and Close": "Abbrechen und schließen", "Continue Download": "Download fortsetzen",
    "%1 Converter Plugin": "%1 Konverter-Plugin", "Welcome to %1 Converter": "Willkommen beim %1 Konverter",
    "Please select at least a file.": "Bitte wählen Sie mindestens eine Datei.",
    "Please select at least 2 files to continue.": "Bitte wählen Sie mindestens 2 Dateien.",
    "Are you sure to clear the selected files?": "Möchten Sie die ausgewählten Dateien wirklich entfernen?",
    "Are you sure to clear all images?": "Möchten Sie wirklich alle Bilder entfernen?",
    "Cancel Process": "Vorgang abbrechen", "Continue": "Fortsetzen", "Completed": "Abgeschlossen", "Failed": "Fehlgeschlagen",
    # The tools window's title and tool names.
    "PDF Tools": "PDF-Werkzeuge",
    "PDF to Word": "PDF in Word",
    "PDF to Excel": "PDF in Excel",
    "PDF to PPT": "PDF in PPT",
    "PDF to Image": "PDF in Bild",
    "Office to PDF": "Office in PDF",
    "Image to PDF": "Bild in PDF",
    "Compress PDF": "PDF komprimieren",
    "Split PDF": "PDF teilen",
    # The Split row's methods and units.
    "Split by Pages Per File": "Nach Seiten pro Datei teilen",
    "Split by Number of Files": "Nach Anzahl der Dateien teilen",
    "pages per file": "Seiten pro Datei",
    "files": "Dateien",
    "%1 pages": "%1 Seiten",
    # The PDF tool page: adding files, the list, the options and the run.
    "Drag & drop files here or click to open": "Dateien hierher ziehen oder zum Öffnen klicken",
    "Supports converting Word, Excel, and PowerPoint to PDF.":
        "Unterstützt die Konvertierung von Word, Excel und PowerPoint in PDF.",
    "Add Files": "Dateien hinzufügen", "Add Folder": "Ordner hinzufügen", "Add Opened Files": "Geöffnete Dateien hinzufügen",
    "Clear Selection": "Auswahl entfernen", "Sort by": "Sortieren nach", "Default": "Standard",
    "Last Modified": "Zuletzt geändert", "Name": "Name", "Size": "Größe",
    "First Added First": "Zuerst hinzugefügte zuerst", "Last Added First": "Zuletzt hinzugefügte zuerst",
    "Newest First": "Neueste zuerst", "Oldest First": "Älteste zuerst", "A to Z": "A bis Z", "Z to A": "Z bis A",
    "Smallest First": "Kleinste zuerst", "Largest First": "Größte zuerst",
    "File Name": "Dateiname", "Size (Before | After)": "Größe (vorher | nachher)", "Page Range": "Seitenbereich",
    "Status": "Status", "Options": "Optionen",
    "Open File": "Datei öffnen", "Open File Location": "Dateispeicherort öffnen",
    "Remove from List": "Aus Liste entfernen", "Move Up": "Nach oben", "Move Down": "Nach unten",
    "Compression Level": "Komprimierungsstufe", "High": "Hoch", "Medium": "Mittel", "Low": "Niedrig",
    "Less quality, high compression": "Geringere Qualität, starke Komprimierung",
    "Good quality, good compression": "Gute Qualität, gute Komprimierung",
    "High quality, less compression": "Hohe Qualität, geringe Komprimierung",
    "Format": "Format", "Method": "Methode", "Quality": "Qualität",
    "All Pages as One Image": "Alle Seiten als ein Bild", "Each Page as An Image": "Jede Seite als Bild",
    "Compressed (72 DPI)": "Komprimiert (72 DPI)", "Standard (96 DPI)": "Standard (96 DPI)",
    "High (200 DPI)": "Hoch (200 DPI)", "HD (300 DPI)": "HD (300 DPI)", "Ultra HD (600 DPI)": "Ultra HD (600 DPI)",
    "Pro Quality (1200 DPI)": "Profiqualität (1200 DPI)",
    "Output": "Ausgabe", "Same as source file": "Wie Quelldatei", "Custom": "Benutzerdefiniert",
    "Start": "Starten", "Cancel": "Abbrechen", "OK": "OK",
    "Converting, please wait...": "Wird konvertiert, bitte warten...",
    "Failed to open the following files": "Folgende Dateien konnten nicht geöffnet werden",
    "Failed to Open": "Öffnen fehlgeschlagen",
    "The file might have been moved, damaged, or deleted.":
        "Die Datei wurde möglicherweise verschoben, beschädigt oder gelöscht.",
    "The file name cannot be empty": "Der Dateiname darf nicht leer sein",
    "Invalid file name": "Ungültiger Dateiname",
    "Your task isn't complete yet. Are you sure you want to cancel the process?":
        "Ihre Aufgabe ist noch nicht abgeschlossen. Möchten Sie den Vorgang wirklich abbrechen?",
    # The Image to PDF page.
    "Clear All": "Alle entfernen", "%1 images added": "%1 Bilder hinzugefügt",
    "Each Image as A PDF": "Jedes Bild als eigene PDF", "All Images as One PDF": "Alle Bilder in einer PDF",
    "Page Size": "Seitengröße", "Original": "Original", "A4 Portrait": "A4 Hochformat",
    "A4 Landscape": "A4 Querformat", "Lock aspect ratio": "Seitenverhältnis sperren",
    "Unlock aspect ration": "Seitenverhältnis entsperren",
    # The tools window's home page and the plugin page.
    "PDF to Powerpoint": "PDF in PowerPoint",
    "Batch process your PDFs for helping you work better and faster.":
        "Bearbeiten Sie Ihre PDFs stapelweise, damit Sie besser und schneller arbeiten.",
    "The plugin is required for conversion. Please download and install it to ensure the converter works properly.":
        "Für die Konvertierung wird das Plugin benötigt. Laden Sie es herunter und installieren Sie es, damit der Konverter richtig funktioniert.",
    "The new version of the conversion plugin is available. Please update it to ensure the converter works properly.":
        "Eine neue Version des Konvertierungs-Plugins ist verfügbar. Aktualisieren Sie es, damit der Konverter richtig funktioniert.",
    "Install Plugin": "Plugin installieren", "Update Plugin": "Plugin aktualisieren",
    "Downloading the plugin, please wait...": "Das Plugin wird heruntergeladen, bitte warten...",
    "Failed to Download the Plugin": "Das Plugin konnte nicht heruntergeladen werden",
    "Check the followings and try again:": "Prüfen Sie Folgendes und versuchen Sie es erneut:",
    "1. Check your network connection.": "1. Prüfen Sie Ihre Netzwerkverbindung.",
    "2. Ensure you have at least 200 MB of free space.": "2. Stellen Sie sicher, dass mindestens 200 MB frei sind.",
    "3. If the download still fails, temporarily disable your firewall.":
        "3. Schlägt der Download weiterhin fehl, deaktivieren Sie vorübergehend Ihre Firewall.",
    "Retry": "Wiederholen",
}


# Classes whose tr() looks texts up under their own name, with the texts they translate;
# the translations come from the module's table.
CLASS_TEXTS = {
    "main": {
        "CViewToolBar": ['There is no page %1: enter a number from 1 to %2.', "Previous Page", "Next Page", "Zoom Out", "Zoom In", "Fit Width", "Fit Page",
                         "Fit Height", "Width", "Page"],
        "PswBox": ["Password", "Enter the password", "%1 is protected. Please enter a Document Open Password.",
                   "Incorrect password. Please try again."],
        "CSavePromptBox": ["Save", 'Do you want to save the changes to "%1"?', "Don't Save"],
        "CRenameBox": ["Rename", "File name:", "The file name cannot be empty.", 'The file name cannot contain "/".',
                       "The file might have been moved, damaged, or deleted.", "The file name is too long.",
                       "The new name is the same as the old one.", "A file with this name already exists.",
                       "The file could not be renamed: %1"],
        "MainBox": ['Not available in this version: the document view has no text selection or side panels.', '"%1" could not be saved. Check that the folder exists and that you may write to it.', '"%1" was not saved: the signed document was repaired when it opened and cannot take changes without breaking its signatures.', '"%1" was not saved: this way of saving would break the signatures of the document.', '%1 (%2 bytes)', '%1 x %2 mm (%3 x %4 pt)', 'Author', 'Changing the security of this document needs its owner password.', 'Created', 'Creator', 'Encrypt PDF', 'Encrypted', 'File', 'File size', 'Keywords', 'Location', 'Modified', 'No', 'Not saved yet', 'Open, save, print, export and document properties', 'PDF Files (*.pdf)', 'PDF version', 'Page size', 'Pages', 'Print', 'Producer', 'Save', 'Subject', 'The document could not be printed.', 'The document does not allow printing.', 'Title', 'Yes', "Save As"],
        'CDocPropertyBox': ['Document Properties'],
        'CEncryptBox': ['AES 128-bit', 'AES 256-bit', 'Allow changing the document', 'Allow comments and form filling', 'Allow copying text and images', 'Allow printing', 'Confirm password', 'Encrypt', 'Encrypt PDF', 'Enter a password to open the document or to change its permissions.', 'Password', 'Password to change the permissions:', 'Password to open the document:', 'RC4 128-bit', 'The passwords do not match.', 'The two passwords must differ: the permissions would bind no one.'],
        'CFindBar': ['Close (Esc)', 'Find in document', 'Match case', 'Next (Enter)', 'Not found', 'Page %1: %2 of %3', 'Previous (Shift+Enter)', 'Searching...', 'continued from the other end'],
    },
    "tools": {},
}


def write(path, language, table, classes, translated):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<!DOCTYPE TS>',
             '<TS version="2.1" language="%s" sourcelanguage="en">' % language]
    contexts = [("QObject", sorted(table))] + [(name, sorted(classes[name])) for name in sorted(classes)]
    for context, sources in contexts:
        lines += ['<context>', '    <name>%s</name>' % context]
        for source in sources:
            lines.append('    <message>')
            lines.append('        <source>%s</source>' % escape(source))
            if translated:
                lines.append('        <translation>%s</translation>' % escape(table[source]))
            else:
                lines.append('        <translation type="unfinished"></translation>')
            lines.append('    </message>')
        lines.append('</context>')
    lines += ['</TS>', '']
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


for module, table in (("main", MAIN), ("tools", TOOLS)):
    write("translations/%s/English.ts" % module, "en_US", table, CLASS_TEXTS[module], False)
    write("translations/%s/German.ts" % module, "de_DE", table, CLASS_TEXTS[module], True)
