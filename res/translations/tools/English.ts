<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>%1 Converter Plugin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure to clear all images?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure to clear the selected files?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel Process</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel and Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compress PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert from PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert to PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Not Finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image to PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Office to PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF to Excel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF to Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF to PPT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF to Word</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select at least 2 files to continue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select at least a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split by Number of Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split by Pages Per File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task in Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The plugin isn't fully downloaded yet. Are you sure to cancel it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To Excel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To PowerPoint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To Word</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome to %1 Converter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your tasks are still in progress. Please wait for them to complete or cancel them before closing the window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pages per file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
