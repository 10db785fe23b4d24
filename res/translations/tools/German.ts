<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>%1 Converter Plugin</source>
        <translation>%1 Konverter-Plugin</translation>
    </message>
    <message>
        <source>%1 pages</source>
        <translation>%1 Seiten</translation>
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
        <source>Cancel Process</source>
        <translation>Vorgang abbrechen</translation>
    </message>
    <message>
        <source>Cancel and Close</source>
        <translation>Abbrechen und schließen</translation>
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
        <source>Download Not Finished</source>
        <translation>Download nicht abgeschlossen</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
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
        <source>Merge PDF</source>
        <translation>PDF zusammenführen</translation>
    </message>
    <message>
        <source>Office to PDF</source>
        <translation>Office in PDF</translation>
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
        <source>PDF to Word</source>
        <translation>PDF in Word</translation>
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
        <source>Task in Progress</source>
        <translation>Aufgabe läuft</translation>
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
        <source>Welcome to %1 Converter</source>
        <translation>Willkommen beim %1 Konverter</translation>
    </message>
    <message>
        <source>Your tasks are still in progress. Please wait for them to complete or cancel them before closing the window.</source>
        <translation>Ihre Aufgaben laufen noch. Warten Sie, bis sie fertig sind, oder brechen Sie sie ab, bevor Sie das Fenster schließen.</translation>
    </message>
    <message>
        <source>files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>pages per file</source>
        <translation>Seiten pro Datei</translation>
    </message>
</context>
</TS>
