<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>Not merged: "%1" could not be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The source file is not the kind of document its name says.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The conversion was cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 files were converted before the cancel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A converter is not installed or cannot be started.</source>
        <translation>A converter is not installed or cannot be started.</translation>
    </message>
    <message>
        <source>Not converted: "%1" could not be converted.</source>
        <translation>Not converted: "%1" could not be converted.</translation>
    </message>
    <message>
        <source>The conversion failed.</source>
        <translation>The conversion failed.</translation>
    </message>
    <message>
        <source>The conversion plugin stopped unexpectedly.</source>
        <translation>The conversion plugin stopped unexpectedly.</translation>
    </message>
    <message>
        <source>The conversion wrote no output.</source>
        <translation>The conversion wrote no output.</translation>
    </message>
    <message>
        <source>The file name is not valid.</source>
        <translation>The file name is not valid.</translation>
    </message>
    <message>
        <source>The files could not be merged</source>
        <translation>The files could not be merged</translation>
    </message>
    <message>
        <source>The job did not finish.</source>
        <translation>The job did not finish.</translation>
    </message>
    <message>
        <source>The job's options are not valid.</source>
        <translation>The job's options are not valid.</translation>
    </message>
    <message>
        <source>The output name is taken by another file.</source>
        <translation>The output name is taken by another file.</translation>
    </message>
    <message>
        <source>The page range is outside the document.</source>
        <translation>The page range is outside the document.</translation>
    </message>
    <message>
        <source>The page range or an option is not valid.</source>
        <translation>The page range or an option is not valid.</translation>
    </message>
    <message>
        <source>The plugin did not understand the job. Reinstall the plugin.</source>
        <translation>The plugin did not understand the job. Reinstall the plugin.</translation>
    </message>
    <message>
        <source>The plugin ended with code %1.</source>
        <translation>The plugin ended with code %1.</translation>
    </message>
    <message>
        <source>The plugin failed (%1).</source>
        <translation>The plugin failed (%1).</translation>
    </message>
    <message>
        <source>The plugin refused the job. Reinstall the plugin.</source>
        <translation>The plugin refused the job. Reinstall the plugin.</translation>
    </message>
    <message>
        <source>The source file cannot be read.</source>
        <translation>The source file cannot be read.</translation>
    </message>
    <message>
        <source>The split pages are not given.</source>
        <translation>The split pages are not given.</translation>
    </message>
    <message>
        <source>The split pages are not valid.</source>
        <translation>The split pages are not valid.</translation>
    </message>
    <message>
        <source>This file type is not supported.</source>
        <translation>This file type is not supported.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>%1 Converter Plugin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 images added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1. Check your network connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2. Ensure you have at least 200 MB of free space.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3. If the download still fails, temporarily disable your firewall.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A to Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A4 Landscape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A4 Portrait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Opened Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Images as One PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Pages as One Image</source>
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
        <source>Batch process your PDFs for helping you work better and faster.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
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
        <source>Check the followings and try again:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Selection</source>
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
        <source>Compressed (72 DPI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compression Level</source>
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
        <source>Converting, please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Not Finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading the plugin, please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag &amp; drop files here or click to open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each Image as A PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each Page as An Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to Download the Plugin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to open the following files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First Added First</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Good quality, good compression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HD (300 DPI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High (200 DPI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High quality, less compression</source>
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
        <source>Install Plugin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Largest First</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Added First</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Less quality, high compression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock aspect ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Medium</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Newest First</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Office to PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Oldest First</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open File Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output</source>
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
        <source>PDF to Powerpoint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF to Word</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page Range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page Size</source>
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
        <source>Pro Quality (1200 DPI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove from List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same as source file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size (Before | After)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smallest First</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by</source>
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
        <source>Standard (96 DPI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Supports converting Word, Excel, and PowerPoint to PDF.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task in Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file might have been moved, damaged, or deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file name cannot be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new version of the conversion plugin is available. Please update it to ensure the converter works properly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The plugin is required for conversion. Please download and install it to ensure the converter works properly.</source>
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
        <source>Ultra HD (600 DPI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock aspect ration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Plugin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome to %1 Converter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your task isn't complete yet. Are you sure you want to cancel the process?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your tasks are still in progress. Please wait for them to complete or cancel them before closing the window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z to A</source>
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
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>The output folder does not exist.</source>
        <translation>The output folder does not exist.</translation>
    </message>
    <message>
        <source>The output folder cannot be written.</source>
        <translation>The output folder cannot be written.</translation>
    </message>
    <message>
        <source>Choose an output folder.</source>
        <translation>Choose an output folder.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: choose another output folder.</source>
        <translation>&quot;%1&quot;: choose another output folder.</translation>
    </message>
    <message>
        <source>The converter %1 is not installed. Install the package &quot;%2&quot;.</source>
        <translation>The converter %1 is not installed. Install the package &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>The password is wrong.</source>
        <translation>The password is wrong.</translation>
    </message>
    <message>
        <source>The source file is missing or cannot be read.</source>
        <translation>The source file is missing or cannot be read.</translation>
    </message>
    <message>
        <source>The source file is not a readable PDF.</source>
        <translation>The source file is not a readable PDF.</translation>
    </message>
    <message>
        <source>The conversion failed (%1).</source>
        <translation>The conversion failed (%1).</translation>
    </message>
    <message>
        <source>The conversion plugin could not be started. Reinstall the plugin.</source>
        <translation>The conversion plugin could not be started. Reinstall the plugin.</translation>
    </message>
    <message>
        <source>Not started: the run was stopped.</source>
        <translation>Not started: the run was stopped.</translation>
    </message>
    <message>
        <source>%1 of the files could not be converted</source>
        <translation>%1 of the files could not be converted</translation>
    </message>
    <message>
        <source>%1 of the images could not be converted</source>
        <translation>%1 of the images could not be converted</translation>
    </message>
</context>
</TS>
