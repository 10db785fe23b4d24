<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>"%1" could not be saved. Check that the folder exists and that you may write to it.</source>
        <translation>„%1“ konnte nicht gespeichert werden. Prüfen Sie, ob der Ordner existiert und Sie darin schreiben dürfen.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: a folder of that name is in the way.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Ein Ordner dieses Namens ist im Weg.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: the disk is read-only.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Der Datenträger ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: the document could not be written, it may be damaged.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Das Dokument ließ sich nicht schreiben, es ist möglicherweise beschädigt.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: the file is read-only or locked.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Die Datei ist schreibgeschützt oder gesperrt.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: the folder "%2" does not exist.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Der Ordner „%2“ existiert nicht.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: there is not enough space left on the disk.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Auf dem Datenträger ist nicht genug Platz frei.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: you do not have permission to write to this folder.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Sie haben keine Berechtigung, in diesen Ordner zu schreiben.</translation>
    </message>
    <message>
        <source>"%1" was not saved: the signed document was repaired when it opened and cannot take changes without breaking its signatures.</source>
        <translation>„%1“ wurde nicht gespeichert: Das signierte Dokument wurde beim Öffnen repariert und kann keine Änderungen aufnehmen, ohne seine Signaturen zu brechen.</translation>
    </message>
    <message>
        <source>"%1" was not saved: this way of saving would break the signatures of the document.</source>
        <translation>„%1“ wurde nicht gespeichert: Diese Art zu speichern würde die Signaturen des Dokuments brechen.</translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 Byte)</translation>
    </message>
    <message>
        <source>%1 Converter</source>
        <translation>%1 Konverter</translation>
    </message>
    <message>
        <source>%1 is protected. Please enter a Document Open Password.</source>
        <translation>%1 ist geschützt. Bitte geben Sie das Kennwort zum Öffnen des Dokuments ein.</translation>
    </message>
    <message>
        <source>%1 x %2 mm (%3 x %4 pt)</source>
        <translation>%1 x %2 mm (%3 x %4 pt)</translation>
    </message>
    <message>
        <source>A file with this name already exists.</source>
        <translation>Eine Datei mit diesem Namen existiert bereits.</translation>
    </message>
    <message>
        <source>A0 (841 x 1189 mm)</source>
        <translation>A0 (841 x 1189 mm)</translation>
    </message>
    <message>
        <source>A1 (594 x 841 mm)</source>
        <translation>A1 (594 x 841 mm)</translation>
    </message>
    <message>
        <source>A2 (420 x 594 mm)</source>
        <translation>A2 (420 x 594 mm)</translation>
    </message>
    <message>
        <source>A3 (297 x 420 mm)</source>
        <translation>A3 (297 x 420 mm)</translation>
    </message>
    <message>
        <source>A4 (210 x 297 mm)</source>
        <translation>A4 (210 x 297 mm)</translation>
    </message>
    <message>
        <source>A5 (148 x 210 mm)</source>
        <translation>A5 (148 x 210 mm)</translation>
    </message>
    <message>
        <source>A6 (105 x 148 mm)</source>
        <translation>A6 (105 x 148 mm)</translation>
    </message>
    <message>
        <source>AES 128-bit</source>
        <translation>AES 128 Bit</translation>
    </message>
    <message>
        <source>AES 256-bit</source>
        <translation>AES 256 Bit</translation>
    </message>
    <message>
        <source>ANSI A (216 x 279 mm)</source>
        <translation>ANSI A (216 x 279 mm)</translation>
    </message>
    <message>
        <source>ANSI B (279 x 432 mm)</source>
        <translation>ANSI B (279 x 432 mm)</translation>
    </message>
    <message>
        <source>ANSI C (432 x 559 mm)</source>
        <translation>ANSI C (432 x 559 mm)</translation>
    </message>
    <message>
        <source>ANSI D (559 x 864 mm)</source>
        <translation>ANSI D (559 x 864 mm)</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Actual Size</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Add "%1" to context menu</source>
        <translation>„%1“ zum Kontextmenü hinzufügen</translation>
    </message>
    <message>
        <source>Allow changing the document</source>
        <translation>Ändern des Dokuments erlauben</translation>
    </message>
    <message>
        <source>Allow comments and form filling</source>
        <translation>Kommentare und Ausfüllen von Formularen erlauben</translation>
    </message>
    <message>
        <source>Allow copying text and images</source>
        <translation>Kopieren von Text und Bildern erlauben</translation>
    </message>
    <message>
        <source>Allow printing</source>
        <translation>Drucken erlauben</translation>
    </message>
    <message>
        <source>Always close all tabs</source>
        <translation>Immer alle Tabs schließen</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Are you sure to clear all the records?</source>
        <translation>Möchten Sie wirklich alle Einträge löschen?</translation>
    </message>
    <message>
        <source>Attachments</source>
        <translation>Anhänge</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>B1 (707 x 1000 mm)</source>
        <translation>B1 (707 x 1000 mm)</translation>
    </message>
    <message>
        <source>B2 (500 x 707 mm)</source>
        <translation>B2 (500 x 707 mm)</translation>
    </message>
    <message>
        <source>B3 (353 x 500 mm)</source>
        <translation>B3 (353 x 500 mm)</translation>
    </message>
    <message>
        <source>B4 (250 x 353 mm)</source>
        <translation>B4 (250 x 353 mm)</translation>
    </message>
    <message>
        <source>B5 (176 x 250 mm)</source>
        <translation>B5 (176 x 250 mm)</translation>
    </message>
    <message>
        <source>B6 (125 x 176 mm)</source>
        <translation>B6 (125 x 176 mm)</translation>
    </message>
    <message>
        <source>Batch Process</source>
        <translation>Stapelverarbeitung</translation>
    </message>
    <message>
        <source>Batch convert PDFs to Word, Excel, PowerPoint, images, etc.</source>
        <translation>PDFs stapelweise in Word, Excel, PowerPoint, Bilder usw. konvertieren</translation>
    </message>
    <message>
        <source>Blank PDF</source>
        <translation>Leere PDF</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Lesezeichen</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Alle nach vorne bringen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Changing the security of this document needs its owner password.</source>
        <translation>Zum Ändern der Sicherheit dieses Dokuments ist das Besitzerkennwort nötig.</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Click %1 below, then click %2 in the pop-up.</source>
        <translation>Klicken Sie unten auf %1 und dann im Fenster auf %2.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>Schließen (Esc)</translation>
    </message>
    <message>
        <source>Close All Tabs</source>
        <translation>Alle Tabs schließen</translation>
    </message>
    <message>
        <source>Close All Windows</source>
        <translation>Alle Fenster schließen</translation>
    </message>
    <message>
        <source>Close Current Tab</source>
        <translation>Aktuellen Tab schließen</translation>
    </message>
    <message>
        <source>Close Other Tabs</source>
        <translation>Andere Tabs schließen</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>Tab schließen</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation>Kennwort bestätigen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Create Desktop Shortcut</source>
        <translation>Desktop-Verknüpfung erstellen</translation>
    </message>
    <message>
        <source>Create PDF</source>
        <translation>PDF erstellen</translation>
    </message>
    <message>
        <source>Create a Blank Page PDF in a second</source>
        <translation>In einer Sekunde eine PDF mit leeren Seiten erstellen</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Creator</source>
        <translation>Erstellt mit</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Default Cursor</source>
        <translation>Standard-Zeiger</translation>
    </message>
    <message>
        <source>Default Page Layout</source>
        <translation>Standard-Seitenlayout</translation>
    </message>
    <message>
        <source>Default Page View</source>
        <translation>Standard-Seitenansicht</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation>Anzeigesprache</translation>
    </message>
    <message>
        <source>Do you enjoy %1?</source>
        <translation>Gefällt Ihnen %1?</translation>
    </message>
    <message>
        <source>Do you want to close all tabs or the current tab?</source>
        <translation>Möchten Sie alle Tabs oder nur den aktuellen Tab schließen?</translation>
    </message>
    <message>
        <source>Do you want to save the changes to "%1"?</source>
        <translation>Möchten Sie die Änderungen an „%1“ speichern?</translation>
    </message>
    <message>
        <source>Do you want to set %1 as your default PDF viewer?</source>
        <translation>Möchten Sie %1 als Standard-PDF-Betrachter festlegen?</translation>
    </message>
    <message>
        <source>Document Properties</source>
        <translation>Dokumenteigenschaften</translation>
    </message>
    <message>
        <source>Don't Save</source>
        <translation>Nicht speichern</translation>
    </message>
    <message>
        <source>Don't show again</source>
        <translation>Nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Edit PDF</source>
        <translation>PDF bearbeiten</translation>
    </message>
    <message>
        <source>Edit text, images and links in your PDF effortlessly</source>
        <translation>Text, Bilder und Links in Ihrer PDF mühelos bearbeiten</translation>
    </message>
    <message>
        <source>Edit with %1</source>
        <translation>Mit %1 bearbeiten</translation>
    </message>
    <message>
        <source>Editing the text and images of a PDF is not available in this version.</source>
        <translation>Das Bearbeiten von Text und Bildern eines PDF ist in dieser Version nicht verfügbar.</translation>
    </message>
    <message>
        <source>Encrypt</source>
        <translation>Verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt PDF</source>
        <translation>PDF verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>Verschlüsselt</translation>
    </message>
    <message>
        <source>Encryption is not available in this version.</source>
        <translation>Verschlüsselung ist in dieser Version nicht verfügbar.</translation>
    </message>
    <message>
        <source>Enter Read Mode</source>
        <translation>Lesemodus</translation>
    </message>
    <message>
        <source>Enter a password to open the document or to change its permissions.</source>
        <translation>Geben Sie ein Kennwort zum Öffnen des Dokuments oder zum Ändern seiner Berechtigungen ein.</translation>
    </message>
    <message>
        <source>Enter the password</source>
        <translation>Kennwort eingeben</translation>
    </message>
    <message>
        <source>Export to</source>
        <translation>Exportieren nach</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>Failed to Open</source>
        <translation>Öffnen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Failed to create shortcuts.</source>
        <translation>Die Verknüpfung konnte nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>Files you have recently viewed or worked with will be listed here</source>
        <translation>Hier werden die Dateien aufgeführt, die Sie zuletzt angesehen oder bearbeitet haben</translation>
    </message>
    <message>
        <source>Find in document</source>
        <translation>Im Dokument suchen</translation>
    </message>
    <message>
        <source>First Page</source>
        <translation>Erste Seite</translation>
    </message>
    <message>
        <source>Fit Height</source>
        <translation>Seitenhöhe</translation>
    </message>
    <message>
        <source>Fit Page</source>
        <translation>Ganze Seite</translation>
    </message>
    <message>
        <source>Fit Width</source>
        <translation>Seitenbreite</translation>
    </message>
    <message>
        <source>Fixed Size</source>
        <translation>Feste Größe</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Systemeinstellung</translation>
    </message>
    <message>
        <source>For Other Files</source>
        <translation>Für andere Dateien</translation>
    </message>
    <message>
        <source>For PDF Files</source>
        <translation>Für PDF-Dateien</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Give Feedback</source>
        <translation>Feedback geben</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Gehe zu</translation>
    </message>
    <message>
        <source>Go to Page</source>
        <translation>Gehe zu Seite</translation>
    </message>
    <message>
        <source>Grid View</source>
        <translation>Rasteransicht</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>Hand</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Incognito Mode</source>
        <translation>Inkognito-Modus</translation>
    </message>
    <message>
        <source>Incorrect password. Please try again.</source>
        <translation>Falsches Kennwort. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>JIS B2 (515 x 728 mm)</source>
        <translation>JIS B2 (515 x 728 mm)</translation>
    </message>
    <message>
        <source>JIS B3 (364 x 515 mm)</source>
        <translation>JIS B3 (364 x 515 mm)</translation>
    </message>
    <message>
        <source>JIS B4 (257 x 364 mm)</source>
        <translation>JIS B4 (257 x 364 mm)</translation>
    </message>
    <message>
        <source>JIS B5 (182 x 257 mm)</source>
        <translation>JIS B5 (182 x 257 mm)</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Stichwörter</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Querformat</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Last Page</source>
        <translation>Letzte Seite</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>List View</source>
        <translation>Listenansicht</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Speicherort</translation>
    </message>
    <message>
        <source>Lock aspect ratio</source>
        <translation>Seitenverhältnis sperren</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Nachrichten</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Move Tab to New Window</source>
        <translation>Tab in neues Fenster verschieben</translation>
    </message>
    <message>
        <source>Move Window to Left Side of Screen</source>
        <translation>Fenster an linken Bildschirmrand</translation>
    </message>
    <message>
        <source>Move Window to Right Side of Screen</source>
        <translation>Fenster an rechten Bildschirmrand</translation>
    </message>
    <message>
        <source>Next (Enter)</source>
        <translation>Weiter (Eingabe)</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Nächste Seite</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>No to All</source>
        <translation>Nein, keine</translation>
    </message>
    <message>
        <source>Not available in this version: the document view has no text selection or side panels.</source>
        <translation>In dieser Version nicht verfügbar: Die Dokumentansicht hat keine Textauswahl und keine Seitenleisten.</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Noch nicht gespeichert</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open File Location</source>
        <translation>Dateispeicherort öffnen</translation>
    </message>
    <message>
        <source>Open Link</source>
        <translation>Link öffnen</translation>
    </message>
    <message>
        <source>Open PDF</source>
        <translation>PDF öffnen</translation>
    </message>
    <message>
        <source>Open Recents</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Open Tabs</source>
        <translation>Geöffnete Tabs</translation>
    </message>
    <message>
        <source>Open converted PDFs after conversion</source>
        <translation>Konvertierte PDFs nach der Konvertierung öffnen</translation>
    </message>
    <message>
        <source>Open in New Window</source>
        <translation>In neuem Fenster öffnen</translation>
    </message>
    <message>
        <source>Open this attachment with the default application of your desktop?</source>
        <translation>Diesen Anhang mit der Standardanwendung Ihres Desktops öffnen?</translation>
    </message>
    <message>
        <source>Open, save, print, export and document properties</source>
        <translation>Öffnen, Speichern, Drucken, Exportieren und Dokumenteigenschaften</translation>
    </message>
    <message>
        <source>Organize PDFs</source>
        <translation>PDFs organisieren</translation>
    </message>
    <message>
        <source>Organizing the pages of a PDF is not available in this version.</source>
        <translation>Das Organisieren der Seiten eines PDF ist in dieser Version nicht verfügbar.</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>Ausrichtung</translation>
    </message>
    <message>
        <source>PDF Files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
    <message>
        <source>PDF version</source>
        <translation>PDF-Version</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Page %1: %2 of %3</source>
        <translation>Seite %1: %2 von %3</translation>
    </message>
    <message>
        <source>Page Size</source>
        <translation>Seitengröße</translation>
    </message>
    <message>
        <source>Page size</source>
        <translation>Seitengröße</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Kennwort</translation>
    </message>
    <message>
        <source>Password protect your PDF from unauthorized access</source>
        <translation>Schützen Sie Ihre PDF mit einem Passwort vor unbefugtem Zugriff</translation>
    </message>
    <message>
        <source>Password to change the permissions:</source>
        <translation>Kennwort zum Ändern der Berechtigungen:</translation>
    </message>
    <message>
        <source>Password to open the document:</source>
        <translation>Kennwort zum Öffnen des Dokuments:</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Pin</source>
        <translation>Anheften</translation>
    </message>
    <message>
        <source>Popular Tools</source>
        <translation>Beliebte Werkzeuge</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Hochformat</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Previous (Shift+Enter)</source>
        <translation>Zurück (Umschalt+Eingabe)</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Vorherige Seite</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Print PDF</source>
        <translation>PDF drucken</translation>
    </message>
    <message>
        <source>Print your PDF document quickly and easily</source>
        <translation>Drucken Sie Ihr PDF-Dokument schnell und einfach</translation>
    </message>
    <message>
        <source>Printing is not available in this version.</source>
        <translation>Drucken ist in dieser Version nicht verfügbar.</translation>
    </message>
    <message>
        <source>Producer</source>
        <translation>PDF-Erzeuger</translation>
    </message>
    <message>
        <source>Quick Access</source>
        <translation>Schnellzugriff</translation>
    </message>
    <message>
        <source>Quit program when all windows are closed</source>
        <translation>Programm beenden, wenn alle Fenster geschlossen sind</translation>
    </message>
    <message>
        <source>RC4 128-bit</source>
        <translation>RC4 128 Bit</translation>
    </message>
    <message>
        <source>Recents</source>
        <translation>Zuletzt verwendet</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Reduce your PDF file size without losing quality.</source>
        <translation>Verkleinern Sie Ihre PDF-Datei ohne Qualitätsverlust.</translation>
    </message>
    <message>
        <source>Remove from List</source>
        <translation>Aus Liste entfernen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Replace Tiled Window</source>
        <translation>Gekacheltes Fenster ersetzen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Standard wiederherstellen</translation>
    </message>
    <message>
        <source>Restore last view settings when reopening documents</source>
        <translation>Letzte Ansichtseinstellungen beim erneuten Öffnen von Dokumenten wiederherstellen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Return to the startup page when all tabs are closed</source>
        <translation>Zur Startseite zurückkehren, wenn alle Tabs geschlossen sind</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Alle speichern</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation>Suche läuft...</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Select %1 from the list, then click %2 to apply changes.</source>
        <translation>Wählen Sie %1 aus der Liste und klicken Sie dann auf %2, um die Änderungen zu übernehmen.</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Send usage data (program version, device id, features used)</source>
        <translation>Nutzungsdaten senden (Programmversion, Geräte-ID, verwendete Funktionen)</translation>
    </message>
    <message>
        <source>Set %1 as default PDF reader</source>
        <translation>%1 als Standard-PDF-Reader festlegen</translation>
    </message>
    <message>
        <source>Set as Default</source>
        <translation>Als Standard festlegen</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Shortcut already exists.</source>
        <translation>Die Verknüpfung existiert bereits.</translation>
    </message>
    <message>
        <source>Shortcut successfully created!</source>
        <translation>Die Verknüpfung wurde erstellt!</translation>
    </message>
    <message>
        <source>Show Next Tab</source>
        <translation>Nächsten Tab zeigen</translation>
    </message>
    <message>
        <source>Show Previous Tab</source>
        <translation>Vorherigen Tab zeigen</translation>
    </message>
    <message>
        <source>Simply sort, add, delete PDF pages and etc.</source>
        <translation>PDF-Seiten einfach sortieren, hinzufügen, löschen usw.</translation>
    </message>
    <message>
        <source>Single Page Scrolling</source>
        <translation>Einzelseite fortlaufend</translation>
    </message>
    <message>
        <source>Single Page View</source>
        <translation>Einzelseite</translation>
    </message>
    <message>
        <source>Startup Page</source>
        <translation>Startseite</translation>
    </message>
    <message>
        <source>Step 1</source>
        <translation>Schritt 1</translation>
    </message>
    <message>
        <source>Step 2</source>
        <translation>Schritt 2</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Thema</translation>
    </message>
    <message>
        <source>Support Center</source>
        <translation>Support-Center</translation>
    </message>
    <message>
        <source>Tell us what you think, it helps us make it better.</source>
        <translation>Sagen Sie uns Ihre Meinung, sie hilft uns, das Programm zu verbessern.</translation>
    </message>
    <message>
        <source>The document could not be printed.</source>
        <translation>Das Dokument konnte nicht gedruckt werden.</translation>
    </message>
    <message>
        <source>The document does not allow printing.</source>
        <translation>Das Dokument erlaubt kein Drucken.</translation>
    </message>
    <message>
        <source>The document links to this address:

%1

Open it in your browser?</source>
        <translation>Das Dokument verweist auf diese Adresse:

%1

In Ihrem Browser öffnen?</translation>
    </message>
    <message>
        <source>The file could not be renamed: %1</source>
        <translation>Die Datei konnte nicht umbenannt werden: %1</translation>
    </message>
    <message>
        <source>The file is damaged or is not a PDF document.</source>
        <translation>Die Datei ist beschädigt oder kein PDF-Dokument.</translation>
    </message>
    <message>
        <source>The file might have been moved, damaged, or deleted.</source>
        <translation>Die Datei wurde möglicherweise verschoben, beschädigt oder gelöscht.</translation>
    </message>
    <message>
        <source>The file name cannot be empty.</source>
        <translation>Der Dateiname darf nicht leer sein.</translation>
    </message>
    <message>
        <source>The file name cannot contain "/".</source>
        <translation>Der Dateiname darf kein „/“ enthalten.</translation>
    </message>
    <message>
        <source>The file name is too long.</source>
        <translation>Der Dateiname ist zu lang.</translation>
    </message>
    <message>
        <source>The history of the files you have viewed will not be saved.</source>
        <translation>Der Verlauf der angesehenen Dateien wird nicht gespeichert.</translation>
    </message>
    <message>
        <source>The new name is the same as the old one.</source>
        <translation>Der neue Name ist derselbe wie der alte.</translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation>Die Kennwörter stimmen nicht überein.</translation>
    </message>
    <message>
        <source>The two passwords must differ: the permissions would bind no one.</source>
        <translation>Die beiden Kennwörter müssen sich unterscheiden, sonst binden die Berechtigungen niemanden.</translation>
    </message>
    <message>
        <source>There is no page %1: enter a number from 1 to %2.</source>
        <translation>Es gibt keine Seite %1: Geben Sie eine Zahl von 1 bis %2 ein.</translation>
    </message>
    <message>
        <source>This attachment cannot be opened because it could run a program.</source>
        <translation>Dieser Anhang kann nicht geöffnet werden, da er ein Programm ausführen könnte.</translation>
    </message>
    <message>
        <source>Thumbnails</source>
        <translation>Miniaturansichten</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Two Page Scrolling</source>
        <translation>Doppelseite fortlaufend</translation>
    </message>
    <message>
        <source>Two Page View</source>
        <translation>Doppelseite</translation>
    </message>
    <message>
        <source>Two Steps to Set %1 as the Default PDF Viewer</source>
        <translation>Zwei Schritte, um %1 als Standard-PDF-Betrachter festzulegen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Unlock aspect ration</source>
        <translation>Seitenverhältnis entsperren</translation>
    </message>
    <message>
        <source>Unpin</source>
        <translation>Lösen</translation>
    </message>
    <message>
        <source>Unsupported file format.</source>
        <translation>Nicht unterstütztes Dateiformat.</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>User Guide</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Yes to All</source>
        <translation>Ja, alle</translation>
    </message>
    <message>
        <source>You do not have permission to read this file.</source>
        <translation>Sie haben keine Berechtigung, diese Datei zu lesen.</translation>
    </message>
    <message>
        <source>You've gone Incognito</source>
        <translation>Sie sind jetzt im Inkognito-Modus</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>continued from the other end</source>
        <translation>am anderen Ende fortgesetzt</translation>
    </message>
</context>
<context>
    <name>CDocPropertyBox</name>
    <message>
        <source>Document Properties</source>
        <translation>Dokumenteigenschaften</translation>
    </message>
</context>
<context>
    <name>CEncryptBox</name>
    <message>
        <source>AES 128-bit</source>
        <translation>AES 128 Bit</translation>
    </message>
    <message>
        <source>AES 256-bit</source>
        <translation>AES 256 Bit</translation>
    </message>
    <message>
        <source>Allow changing the document</source>
        <translation>Ändern des Dokuments erlauben</translation>
    </message>
    <message>
        <source>Allow comments and form filling</source>
        <translation>Kommentare und Ausfüllen von Formularen erlauben</translation>
    </message>
    <message>
        <source>Allow copying text and images</source>
        <translation>Kopieren von Text und Bildern erlauben</translation>
    </message>
    <message>
        <source>Allow printing</source>
        <translation>Drucken erlauben</translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation>Kennwort bestätigen</translation>
    </message>
    <message>
        <source>Encrypt</source>
        <translation>Verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt PDF</source>
        <translation>PDF verschlüsseln</translation>
    </message>
    <message>
        <source>Enter a password to open the document or to change its permissions.</source>
        <translation>Geben Sie ein Kennwort zum Öffnen des Dokuments oder zum Ändern seiner Berechtigungen ein.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Kennwort</translation>
    </message>
    <message>
        <source>Password to change the permissions:</source>
        <translation>Kennwort zum Ändern der Berechtigungen:</translation>
    </message>
    <message>
        <source>Password to open the document:</source>
        <translation>Kennwort zum Öffnen des Dokuments:</translation>
    </message>
    <message>
        <source>RC4 128-bit</source>
        <translation>RC4 128 Bit</translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation>Die Kennwörter stimmen nicht überein.</translation>
    </message>
    <message>
        <source>The two passwords must differ: the permissions would bind no one.</source>
        <translation>Die beiden Kennwörter müssen sich unterscheiden, sonst binden die Berechtigungen niemanden.</translation>
    </message>
</context>
<context>
    <name>CFindBar</name>
    <message>
        <source>Close (Esc)</source>
        <translation>Schließen (Esc)</translation>
    </message>
    <message>
        <source>Find in document</source>
        <translation>Im Dokument suchen</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Next (Enter)</source>
        <translation>Weiter (Eingabe)</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Page %1: %2 of %3</source>
        <translation>Seite %1: %2 von %3</translation>
    </message>
    <message>
        <source>Previous (Shift+Enter)</source>
        <translation>Zurück (Umschalt+Eingabe)</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation>Suche läuft...</translation>
    </message>
    <message>
        <source>continued from the other end</source>
        <translation>am anderen Ende fortgesetzt</translation>
    </message>
</context>
<context>
    <name>CRenameBox</name>
    <message>
        <source>A file with this name already exists.</source>
        <translation>Eine Datei mit diesem Namen existiert bereits.</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>The file could not be renamed: %1</source>
        <translation>Die Datei konnte nicht umbenannt werden: %1</translation>
    </message>
    <message>
        <source>The file might have been moved, damaged, or deleted.</source>
        <translation>Die Datei wurde möglicherweise verschoben, beschädigt oder gelöscht.</translation>
    </message>
    <message>
        <source>The file name cannot be empty.</source>
        <translation>Der Dateiname darf nicht leer sein.</translation>
    </message>
    <message>
        <source>The file name cannot contain "/".</source>
        <translation>Der Dateiname darf kein „/“ enthalten.</translation>
    </message>
    <message>
        <source>The file name is too long.</source>
        <translation>Der Dateiname ist zu lang.</translation>
    </message>
    <message>
        <source>The new name is the same as the old one.</source>
        <translation>Der neue Name ist derselbe wie der alte.</translation>
    </message>
</context>
<context>
    <name>CSavePromptBox</name>
    <message>
        <source>Do you want to save the changes to "%1"?</source>
        <translation>Möchten Sie die Änderungen an „%1“ speichern?</translation>
    </message>
    <message>
        <source>Don't Save</source>
        <translation>Nicht speichern</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>CViewToolBar</name>
    <message>
        <source>Fit Height</source>
        <translation>Seitenhöhe</translation>
    </message>
    <message>
        <source>Fit Page</source>
        <translation>Ganze Seite</translation>
    </message>
    <message>
        <source>Fit Width</source>
        <translation>Seitenbreite</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Nächste Seite</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Vorherige Seite</translation>
    </message>
    <message>
        <source>There is no page %1: enter a number from 1 to %2.</source>
        <translation>Es gibt keine Seite %1: Geben Sie eine Zahl von 1 bis %2 ein.</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
</context>
<context>
    <name>MainBox</name>
    <message>
        <source>"%1" could not be saved. Check that the folder exists and that you may write to it.</source>
        <translation>„%1“ konnte nicht gespeichert werden. Prüfen Sie, ob der Ordner existiert und Sie darin schreiben dürfen.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: a folder of that name is in the way.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Ein Ordner dieses Namens ist im Weg.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: the disk is read-only.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Der Datenträger ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: the document could not be written, it may be damaged.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Das Dokument ließ sich nicht schreiben, es ist möglicherweise beschädigt.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: the file is read-only or locked.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Die Datei ist schreibgeschützt oder gesperrt.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: the folder "%2" does not exist.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Der Ordner „%2“ existiert nicht.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: there is not enough space left on the disk.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Auf dem Datenträger ist nicht genug Platz frei.</translation>
    </message>
    <message>
        <source>"%1" could not be saved: you do not have permission to write to this folder.</source>
        <translation>„%1“ konnte nicht gespeichert werden: Sie haben keine Berechtigung, in diesen Ordner zu schreiben.</translation>
    </message>
    <message>
        <source>"%1" was not saved: the signed document was repaired when it opened and cannot take changes without breaking its signatures.</source>
        <translation>„%1“ wurde nicht gespeichert: Das signierte Dokument wurde beim Öffnen repariert und kann keine Änderungen aufnehmen, ohne seine Signaturen zu brechen.</translation>
    </message>
    <message>
        <source>"%1" was not saved: this way of saving would break the signatures of the document.</source>
        <translation>„%1“ wurde nicht gespeichert: Diese Art zu speichern würde die Signaturen des Dokuments brechen.</translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 Byte)</translation>
    </message>
    <message>
        <source>%1 x %2 mm (%3 x %4 pt)</source>
        <translation>%1 x %2 mm (%3 x %4 pt)</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Changing the security of this document needs its owner password.</source>
        <translation>Zum Ändern der Sicherheit dieses Dokuments ist das Besitzerkennwort nötig.</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Creator</source>
        <translation>Erstellt mit</translation>
    </message>
    <message>
        <source>Encrypt PDF</source>
        <translation>PDF verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>Verschlüsselt</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Stichwörter</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Speicherort</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Not available in this version: the document view has no text selection or side panels.</source>
        <translation>In dieser Version nicht verfügbar: Die Dokumentansicht hat keine Textauswahl und keine Seitenleisten.</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Noch nicht gespeichert</translation>
    </message>
    <message>
        <source>Open, save, print, export and document properties</source>
        <translation>Öffnen, Speichern, Drucken, Exportieren und Dokumenteigenschaften</translation>
    </message>
    <message>
        <source>PDF Files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
    <message>
        <source>PDF version</source>
        <translation>PDF-Version</translation>
    </message>
    <message>
        <source>Page size</source>
        <translation>Seitengröße</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Producer</source>
        <translation>PDF-Erzeuger</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Thema</translation>
    </message>
    <message>
        <source>The document could not be printed.</source>
        <translation>Das Dokument konnte nicht gedruckt werden.</translation>
    </message>
    <message>
        <source>The document does not allow printing.</source>
        <translation>Das Dokument erlaubt kein Drucken.</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
</context>
<context>
    <name>PswBox</name>
    <message>
        <source>%1 is protected. Please enter a Document Open Password.</source>
        <translation>%1 ist geschützt. Bitte geben Sie das Kennwort zum Öffnen des Dokuments ein.</translation>
    </message>
    <message>
        <source>Enter the password</source>
        <translation>Kennwort eingeben</translation>
    </message>
    <message>
        <source>Incorrect password. Please try again.</source>
        <translation>Falsches Kennwort. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Kennwort</translation>
    </message>
</context>
</TS>
