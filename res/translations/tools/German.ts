<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>Not merged: "%1" could not be used.</source>
        <translation>Nicht zusammengeführt: „%1“ konnte nicht verwendet werden.</translation>
    </message>
    <message>
        <source>The source file is not the kind of document its name says.</source>
        <translation>Die Quelldatei ist nicht die Art von Dokument, die ihr Name angibt.</translation>
    </message>
    <message>
        <source>The conversion was cancelled</source>
        <translation>Die Konvertierung wurde abgebrochen</translation>
    </message>
    <message>
        <source>%1 of %2 files were converted before the cancel.</source>
        <translation>%1 von %2 Dateien wurden vor dem Abbruch konvertiert.</translation>
    </message>
    <message>
        <source>A converter is not installed or cannot be started.</source>
        <translation>Ein Konverter ist nicht installiert oder kann nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Not converted: "%1" could not be converted.</source>
        <translation>Nicht konvertiert: „%1“ konnte nicht konvertiert werden.</translation>
    </message>
    <message>
        <source>The conversion failed.</source>
        <translation>Die Konvertierung ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The conversion plugin stopped unexpectedly.</source>
        <translation>Das Konvertierungs-Plugin wurde unerwartet beendet.</translation>
    </message>
    <message>
        <source>The conversion wrote no output.</source>
        <translation>Die Konvertierung hat keine Ausgabe geschrieben.</translation>
    </message>
    <message>
        <source>The file name is not valid.</source>
        <translation>Der Dateiname ist ungültig.</translation>
    </message>
    <message>
        <source>The files could not be merged</source>
        <translation>Die Dateien konnten nicht zusammengeführt werden</translation>
    </message>
    <message>
        <source>The job did not finish.</source>
        <translation>Der Auftrag wurde nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>The job's options are not valid.</source>
        <translation>Die Optionen des Auftrags sind ungültig.</translation>
    </message>
    <message>
        <source>The output name is taken by another file.</source>
        <translation>Der Ausgabename ist bereits von einer anderen Datei belegt.</translation>
    </message>
    <message>
        <source>The page range is outside the document.</source>
        <translation>Der Seitenbereich liegt außerhalb des Dokuments.</translation>
    </message>
    <message>
        <source>The page range or an option is not valid.</source>
        <translation>Der Seitenbereich oder eine Option ist ungültig.</translation>
    </message>
    <message>
        <source>The plugin did not understand the job. Reinstall the plugin.</source>
        <translation>Das Plugin hat den Auftrag nicht verstanden. Installieren Sie das Plugin neu.</translation>
    </message>
    <message>
        <source>The plugin ended with code %1.</source>
        <translation>Das Plugin wurde mit Code %1 beendet.</translation>
    </message>
    <message>
        <source>The plugin failed (%1).</source>
        <translation>Das Plugin ist fehlgeschlagen (%1).</translation>
    </message>
    <message>
        <source>The plugin refused the job. Reinstall the plugin.</source>
        <translation>Das Plugin hat den Auftrag abgelehnt. Installieren Sie das Plugin neu.</translation>
    </message>
    <message>
        <source>The source file cannot be read.</source>
        <translation>Die Quelldatei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The split pages are not given.</source>
        <translation>Die Seiten zum Teilen sind nicht angegeben.</translation>
    </message>
    <message>
        <source>The split pages are not valid.</source>
        <translation>Die Seiten zum Teilen sind ungültig.</translation>
    </message>
    <message>
        <source>This file type is not supported.</source>
        <translation>Dieser Dateityp wird nicht unterstützt.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>%1 Converter Plugin</source>
        <translation>%1 Konverter-Plugin</translation>
    </message>
    <message>
        <source>%1 images added</source>
        <translation>%1 Bilder hinzugefügt</translation>
    </message>
    <message>
        <source>%1 pages</source>
        <translation>%1 Seiten</translation>
    </message>
    <message>
        <source>1. Check your network connection.</source>
        <translation>1. Prüfen Sie Ihre Netzwerkverbindung.</translation>
    </message>
    <message>
        <source>2. Ensure you have at least 200 MB of free space.</source>
        <translation>2. Stellen Sie sicher, dass mindestens 200 MB frei sind.</translation>
    </message>
    <message>
        <source>3. If the download still fails, temporarily disable your firewall.</source>
        <translation>3. Schlägt der Download weiterhin fehl, deaktivieren Sie vorübergehend Ihre Firewall.</translation>
    </message>
    <message>
        <source>A to Z</source>
        <translation>A bis Z</translation>
    </message>
    <message>
        <source>A4 Landscape</source>
        <translation>A4 Querformat</translation>
    </message>
    <message>
        <source>A4 Portrait</source>
        <translation>A4 Hochformat</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Add Opened Files</source>
        <translation>Geöffnete Dateien hinzufügen</translation>
    </message>
    <message>
        <source>All Images as One PDF</source>
        <translation>Alle Bilder in einer PDF</translation>
    </message>
    <message>
        <source>All Pages as One Image</source>
        <translation>Alle Seiten als ein Bild</translation>
    </message>
    <message>
        <source>Are you sure to clear all images?</source>
        <translation>Möchten Sie wirklich alle Bilder entfernen?</translation>
    </message>
    <message>
        <source>Are you sure to clear the selected files?</source>
        <translation>Möchten Sie die ausgewählten Dateien wirklich entfernen?</translation>
    </message>
    <message>
        <source>Batch process your PDFs for helping you work better and faster.</source>
        <translation>Bearbeiten Sie Ihre PDFs stapelweise, damit Sie besser und schneller arbeiten.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel Process</source>
        <translation>Vorgang abbrechen</translation>
    </message>
    <message>
        <source>Cancel and Close</source>
        <translation>Abbrechen und schließen</translation>
    </message>
    <message>
        <source>Check the followings and try again:</source>
        <translation>Prüfen Sie Folgendes und versuchen Sie es erneut:</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Clear Selection</source>
        <translation>Auswahl entfernen</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Abgeschlossen</translation>
    </message>
    <message>
        <source>Compress PDF</source>
        <translation>PDF komprimieren</translation>
    </message>
    <message>
        <source>Compressed (72 DPI)</source>
        <translation>Komprimiert (72 DPI)</translation>
    </message>
    <message>
        <source>Compression Level</source>
        <translation>Komprimierungsstufe</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Download fortsetzen</translation>
    </message>
    <message>
        <source>Convert from PDF</source>
        <translation>Aus PDF konvertieren</translation>
    </message>
    <message>
        <source>Convert to PDF</source>
        <translation>In PDF konvertieren</translation>
    </message>
    <message>
        <source>Converting, please wait...</source>
        <translation>Wird konvertiert, bitte warten...</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Download Not Finished</source>
        <translation>Download nicht abgeschlossen</translation>
    </message>
    <message>
        <source>Downloading the plugin, please wait...</source>
        <translation>Das Plugin wird heruntergeladen, bitte warten...</translation>
    </message>
    <message>
        <source>Drag &amp; drop files here or click to open</source>
        <translation>Dateien hierher ziehen oder zum Öffnen klicken</translation>
    </message>
    <message>
        <source>Each Image as A PDF</source>
        <translation>Jedes Bild als eigene PDF</translation>
    </message>
    <message>
        <source>Each Page as An Image</source>
        <translation>Jede Seite als Bild</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Failed to Download the Plugin</source>
        <translation>Das Plugin konnte nicht heruntergeladen werden</translation>
    </message>
    <message>
        <source>Failed to Open</source>
        <translation>Öffnen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Failed to open the following files</source>
        <translation>Folgende Dateien konnten nicht geöffnet werden</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>First Added First</source>
        <translation>Zuerst hinzugefügte zuerst</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Good quality, good compression</source>
        <translation>Gute Qualität, gute Komprimierung</translation>
    </message>
    <message>
        <source>HD (300 DPI)</source>
        <translation>HD (300 DPI)</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>High (200 DPI)</source>
        <translation>Hoch (200 DPI)</translation>
    </message>
    <message>
        <source>High quality, less compression</source>
        <translation>Hohe Qualität, geringe Komprimierung</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Image to PDF</source>
        <translation>Bild in PDF</translation>
    </message>
    <message>
        <source>Install Plugin</source>
        <translation>Plugin installieren</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>Ungültiger Dateiname</translation>
    </message>
    <message>
        <source>Largest First</source>
        <translation>Größte zuerst</translation>
    </message>
    <message>
        <source>Last Added First</source>
        <translation>Zuletzt hinzugefügte zuerst</translation>
    </message>
    <message>
        <source>Last Modified</source>
        <translation>Zuletzt geändert</translation>
    </message>
    <message>
        <source>Less quality, high compression</source>
        <translation>Geringere Qualität, starke Komprimierung</translation>
    </message>
    <message>
        <source>Lock aspect ratio</source>
        <translation>Seitenverhältnis sperren</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Merge PDF</source>
        <translation>PDF zusammenführen</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>Methode</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Newest First</source>
        <translation>Neueste zuerst</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Office to PDF</source>
        <translation>Office in PDF</translation>
    </message>
    <message>
        <source>Oldest First</source>
        <translation>Älteste zuerst</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Open File Location</source>
        <translation>Dateispeicherort öffnen</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>PDF Tools</source>
        <translation>PDF-Werkzeuge</translation>
    </message>
    <message>
        <source>PDF to Excel</source>
        <translation>PDF in Excel</translation>
    </message>
    <message>
        <source>PDF to Image</source>
        <translation>PDF in Bild</translation>
    </message>
    <message>
        <source>PDF to PPT</source>
        <translation>PDF in PPT</translation>
    </message>
    <message>
        <source>PDF to Powerpoint</source>
        <translation>PDF in PowerPoint</translation>
    </message>
    <message>
        <source>PDF to Word</source>
        <translation>PDF in Word</translation>
    </message>
    <message>
        <source>Page Range</source>
        <translation>Seitenbereich</translation>
    </message>
    <message>
        <source>Page Size</source>
        <translation>Seitengröße</translation>
    </message>
    <message>
        <source>Please select at least 2 files to continue.</source>
        <translation>Bitte wählen Sie mindestens 2 Dateien.</translation>
    </message>
    <message>
        <source>Please select at least a file.</source>
        <translation>Bitte wählen Sie mindestens eine Datei.</translation>
    </message>
    <message>
        <source>Pro Quality (1200 DPI)</source>
        <translation>Profiqualität (1200 DPI)</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>Remove from List</source>
        <translation>Aus Liste entfernen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Same as source file</source>
        <translation>Wie Quelldatei</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Size (Before | After)</source>
        <translation>Größe (vorher | nachher)</translation>
    </message>
    <message>
        <source>Smallest First</source>
        <translation>Kleinste zuerst</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <source>Split PDF</source>
        <translation>PDF teilen</translation>
    </message>
    <message>
        <source>Split by Number of Files</source>
        <translation>Nach Anzahl der Dateien teilen</translation>
    </message>
    <message>
        <source>Split by Pages Per File</source>
        <translation>Nach Seiten pro Datei teilen</translation>
    </message>
    <message>
        <source>Standard (96 DPI)</source>
        <translation>Standard (96 DPI)</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Supports converting Word, Excel, and PowerPoint to PDF.</source>
        <translation>Unterstützt die Konvertierung von Word, Excel und PowerPoint in PDF.</translation>
    </message>
    <message>
        <source>Task in Progress</source>
        <translation>Aufgabe läuft</translation>
    </message>
    <message>
        <source>The file might have been moved, damaged, or deleted.</source>
        <translation>Die Datei wurde möglicherweise verschoben, beschädigt oder gelöscht.</translation>
    </message>
    <message>
        <source>The file name cannot be empty</source>
        <translation>Der Dateiname darf nicht leer sein</translation>
    </message>
    <message>
        <source>The new version of the conversion plugin is available. Please update it to ensure the converter works properly.</source>
        <translation>Eine neue Version des Konvertierungs-Plugins ist verfügbar. Aktualisieren Sie es, damit der Konverter richtig funktioniert.</translation>
    </message>
    <message>
        <source>The plugin is required for conversion. Please download and install it to ensure the converter works properly.</source>
        <translation>Für die Konvertierung wird das Plugin benötigt. Laden Sie es herunter und installieren Sie es, damit der Konverter richtig funktioniert.</translation>
    </message>
    <message>
        <source>The plugin isn't fully downloaded yet. Are you sure to cancel it?</source>
        <translation>Das Plugin ist noch nicht vollständig heruntergeladen. Möchten Sie wirklich abbrechen?</translation>
    </message>
    <message>
        <source>To Excel</source>
        <translation>In Excel</translation>
    </message>
    <message>
        <source>To Image</source>
        <translation>In Bild</translation>
    </message>
    <message>
        <source>To PowerPoint</source>
        <translation>In PowerPoint</translation>
    </message>
    <message>
        <source>To Word</source>
        <translation>In Word</translation>
    </message>
    <message>
        <source>Ultra HD (600 DPI)</source>
        <translation>Ultra HD (600 DPI)</translation>
    </message>
    <message>
        <source>Unlock aspect ration</source>
        <translation>Seitenverhältnis entsperren</translation>
    </message>
    <message>
        <source>Update Plugin</source>
        <translation>Plugin aktualisieren</translation>
    </message>
    <message>
        <source>Welcome to %1 Converter</source>
        <translation>Willkommen beim %1 Konverter</translation>
    </message>
    <message>
        <source>Your task isn't complete yet. Are you sure you want to cancel the process?</source>
        <translation>Ihre Aufgabe ist noch nicht abgeschlossen. Möchten Sie den Vorgang wirklich abbrechen?</translation>
    </message>
    <message>
        <source>Your tasks are still in progress. Please wait for them to complete or cancel them before closing the window.</source>
        <translation>Ihre Aufgaben laufen noch. Warten Sie, bis sie fertig sind, oder brechen Sie sie ab, bevor Sie das Fenster schließen.</translation>
    </message>
    <message>
        <source>Z to A</source>
        <translation>Z bis A</translation>
    </message>
    <message>
        <source>files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>pages per file</source>
        <translation>Seiten pro Datei</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>The output folder does not exist.</source>
        <translation>Der Ausgabeordner existiert nicht.</translation>
    </message>
    <message>
        <source>The output folder cannot be written.</source>
        <translation>In den Ausgabeordner kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Choose an output folder.</source>
        <translation>Wählen Sie einen Ausgabeordner.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: choose another output folder.</source>
        <translation>„%1“: Wählen Sie einen anderen Ausgabeordner.</translation>
    </message>
    <message>
        <source>The converter %1 is not installed. Install the package &quot;%2&quot;.</source>
        <translation>Der Konverter %1 ist nicht installiert. Installieren Sie das Paket „%2“.</translation>
    </message>
    <message>
        <source>The password is wrong.</source>
        <translation>Das Kennwort ist falsch.</translation>
    </message>
    <message>
        <source>The source file is missing or cannot be read.</source>
        <translation>Die Quelldatei fehlt oder kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The source file is not a readable PDF.</source>
        <translation>Die Quelldatei ist kein lesbares PDF.</translation>
    </message>
    <message>
        <source>The conversion failed (%1).</source>
        <translation>Die Konvertierung ist fehlgeschlagen (%1).</translation>
    </message>
    <message>
        <source>The conversion plugin could not be started. Reinstall the plugin.</source>
        <translation>Das Konvertierungs-Plugin konnte nicht gestartet werden. Installieren Sie das Plugin neu.</translation>
    </message>
    <message>
        <source>Not started: the run was stopped.</source>
        <translation>Nicht gestartet: Der Lauf wurde angehalten.</translation>
    </message>
    <message>
        <source>%1 of the files could not be converted</source>
        <translation>%1 der Dateien konnten nicht konvertiert werden</translation>
    </message>
    <message>
        <source>%1 of the images could not be converted</source>
        <translation>%1 der Bilder konnten nicht konvertiert werden</translation>
    </message>
</context>
</TS>
