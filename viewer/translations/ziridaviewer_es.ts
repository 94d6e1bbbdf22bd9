<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>CDlgAbout</name>
    <message>
        <source>ZIRIDA Viewer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDlgAboutClass</name>
    <message>
        <source>CDlgAbout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDlgBatchProcResClass</name>
    <message>
        <source>Result of Batch Processing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save directory:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images to be enhanced:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhanced Images:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed Images:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDlgOptions</name>
    <message>
        <source>ZIRIDA Viewer Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select one of these available configuration categories.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Define the background color for the ZIRIDA Viewer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display the original image info within a separate field on top of the viewer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display the enhanced image info within a separate field on top of the viewer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display the image size and the zoom factor underneath the image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the top elements.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List of the elements to be shown in the left tab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List of the elements to be shown in the right tab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List of all the available elements, not yet assigned to a tab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the selected element one position up within the list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the selected element one position down within the list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected element from the tab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add selected element to the left tab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add selected element to the right tab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the images of the selected directory as thumbnails at the bottom of the viewer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the bottom elements.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the right tab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default values for the display settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable batch processing within the viewer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size of resized image will be original size, multiplied by fixed factor.
The value of the factor has to be set in the main window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All resized images will have the same size of the smaller side.
The size in pixels has to be set in the main window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All resized images will have the same width.
The size in pixels has to be set in the main window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All resized images will have the same height.
The size in pixels has to be set in the main window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default values for the resize / cropping settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If checked, images will not be saved in same folder as the original 
input image, but in folder specified below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specifies extension added to original image filename when the 
image is saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image compression quality if saved in jpeg format.
Maximum value 100 for highest quality and largest file size.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default DPI resolution value (pixel per inch) used if no other information is available in image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save enhanced image in sRGB color space, without embedded ICC profile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save enhanced image in same RGB color space as original 
input image. The corresponding ICC profile will be embedded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save all enhanced images in RGB color space corresponding to 
ICC output profile specified here.
The corresponding ICC profile will be embedded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default values for the save options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If checked, images enhanced in batch processing mode will be saved 
according to destination path and extension specified above.
If unchecked, batch processing mode displays images without saving them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default values for the batch processing settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If checked, an Excel-readable text file will be written to the program&apos;s run 
directory, with different analysis results (1 line per enhanced image).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default values for the miscellaneous settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual correction step increment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> for R,G,B,C,M,Y and brightness buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> for contrast button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> for saturation button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> for special correction Shadow button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red color balance value of toned monochrome correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green color balance value of toned monochrome correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue color balance value of toned monochrome correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize / Cropping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid save destination path.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid output profile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid jpg compression quality.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid jpg compression quality (select value from 1 to 100).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid DPI resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid DPI resolution (negative value).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid DPI resolution (too low value).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid manual correction step</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (select positive value smaller than 1.0)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid red color balance value of toned monochrome correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid green color balance value of toned monochrome correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid blue color balance value of toned monochrome correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Validate Input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Output Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Profile (*.icc *.icm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Path for saving the enhanced images</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDlgOptionsClass</name>
    <message>
        <source>ZIRIDA Viewer Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DisplayOptions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display in separate fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original Image info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhancement Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Toggle View (Top)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Image Size and Zoom Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display in tabs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Available Items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Toggle View  (Right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Images as Thumbnails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Image Thumbnails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Toggle View (Bottom)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Setting Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize and Cropping Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resampling Factor Determination</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify resampling factor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify pixel size of small side</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify pixel size of image width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify pixel size of image height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize/Cropping Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>different destination path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output color space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sRGB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>same as input profile embedded in original image (if any)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>other, according to ICC output profile in path, specified below</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default extension</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jpeg compression quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save mode for DPI resolution value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save always</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save only if DPI data available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save default DPI to all images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not save DPI information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default DPI value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DPI handling when resampling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep DPI resolution value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep image size in cm / inch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Options Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Batch Processing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Images in Batch Processing mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch Processing Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write Excel-readable result files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual Correction Steps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color and brightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shadow (brighten up dark areas)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monochrome Tone (for Toned B&amp;&amp;W in Manual Special Corrections)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Miscellaneous Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CEnhance</name>
    <message>
        <source>Error creating enhancement object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error opening the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no embedded ICC profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, CMYK data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, gray data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, Lab data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, RGB data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>embedded ICC profile: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error applying ICC input profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error applying ICC profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error loading enhancement parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error loading specified 
output ICC profile (%1).
Image will be saved without profile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error enhancing the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error during manual correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Global brightness/color corr.: %1 / %2, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>detected as monochrome, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>detected as artificial, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noise strength: %1, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no noise red. applied, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>skin tone adj: %1, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no skin tone adj., </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>adapt. flash: %1, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no adapt. flash, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 sec (%2 MPix./sec, %3 sec/MPix.input)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error getting process info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 images processed in %2 sec (%3 MPixel/sec or %4 sec/MPixel input, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MPixel/sec or %2 sec/MPixel output)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You cannot use interactive Redeye correction, when you are resizing image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch the resizing mode off before starting the interactive Redeye correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please use enhancement parameters with activated Redeye correction for interactive RER.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error starting interactive RER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error doing interactive RER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error terminating interactive RER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error saving image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error getting image directory info</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CImageHelper</name>
    <message>
        <source>%1/%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CTexts</name>
    <message>
        <source>EnhancementParameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All the parameters for the image enhancement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Navigator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools for zooming/moving within image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize / Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools for resizing / cropping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original Image Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contains information of the original image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhancement Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contains information for the enhanced images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Process Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contains statistical info about processing times of the enhanced images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Different modes for comparing the enhanced image with the original image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual Corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools for manual corrections of an image</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetDisplayMode</name>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Curtain LR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Curtain TB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Curtain LT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show difference to original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show faces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show red eyes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode for comparing original image with enhanced images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display range for mixed display of original and enhanced image</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetDisplayModeClass</name>
    <message>
        <source>CWidgetDisplayMode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Mode Parameters</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetEnhancementParameters</name>
    <message>
        <source>Default Processing Sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize after Enhance (=Default)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize before Enhance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redeye correction first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Enhance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal Enhance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Enhance, No Man.Color Corr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal Enhance, No Man.Col.Corr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Redeye correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redeye corr., Safe Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redeye corr., Extended Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Noise Reduction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noise Red., Dynamic Profiling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noise Red., No Profiling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Noise Addition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noise Addition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter ini files (*.ini);;All Files (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhancement Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls if the enhancement of brightness and colors is applied. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If checked, images that are detected as artificial (drawings, graphical art, etc) 
 are also enhanced. If unchecked, such images are not enhanced.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If checked, locally varying sharpening is applied, with strength 
controlled by Sharpening slider of Local Corrections.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls strength of exposure brightness correction. With a 
smaller value, underexposed images will remain darker.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls strength of exposure color correction (removal of color casts).
A smaller value will lead to a more cautious removal of color casts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls the strength of local color correction.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls how strongly bright image areas (highlights) are darkened.
A smaller value leaves highlights brighter than a larger value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls how strongly dark image areas (shadows) are brightened up.
A smaller value leaves shadows darker, a larger value brightens them up more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls the strength of local sharpening (mainly in vegetation areas).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls the strength of global sharpening, for instance to adapt output to a 
particular printing device. For adjustment, do not rely on monitor display.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls the processing sequence, i.e. if resampling is done after or before rest of enhancement (not relevant if resampling is disabled). Default sequence: resampling after enhancement.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls if the Red-eye correction is applied or not. Use strength sliders to adjust 
red-eye detection and correction strength. A higher strength value leads to 
more detected and corrected red eyes, but also to more false positives.
Use Safe mode - the Extended Mode is only recommended to force stronger Red-eye 
correction on individual, not ideally corrected images.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls if noise reduction is applied on grainy images or not. Use the 
Dynamic Noise Profiling mode for automatic detection of noise strength. The Strength 
slider controls how strongly noise is removed for usual color images. The 
Monochrome strength slider controls noise reduction on images detected as monochrome.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls if noise addition is applied on images or not. The Strength 
slider controls how strongly luminance grain is applied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controls the color hue of the average skin tone. Values larger than 0 will lead 
to a more yellow skin tone, values below 0 will shift the skin tones towards magenta. 
Correction strength is also controlled by Strength slider in this group and will 
be less visible for low strength values. Saturation, Brightness and Contrast of 
average skin tone can also be modified - only recommended for advanced users.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same function as skin correction group, but for sky color tones. Positive Hue 
values will shift sky color towards blue, negative values towards green.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same function as skin correction group, but for vegetation color tones (foliage). 
Positive (negative) Hue values will shift vegetation color towards cyan (yellow).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all enhancement parameters to default values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read enhancement parameter set from text file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save current enhancement parameter set to text file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can select, if you want to reset 
- the enhancement values only or 
- also the global settings and resize settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to reset the enhancement values only?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to read the enhancement values only?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetEnhancementParametersClass</name>
    <message>
        <source>CWidgetEnhancementParameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhancement Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enh. Art.Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Global Corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sharpening</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face Corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face Strength</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skin tone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add flash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Glob. Sharp.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redeye Correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strength</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eye Strength</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noise Reduction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monochr.Str.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Sharpening</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Skin Corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Sky Corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Vegetation Corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noise Addition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save ...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetEnhancementResultsClass</name>
    <message>
        <source>CWidgetEnhancementResults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Enhance Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetImageNavigator</name>
    <message>
        <source>Display the image in the real size (1 image pixel = 1 display pixel)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill the available display space with the image (part of the image might be cut)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit the image into the available display space (nothing is cut)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Edit the zooming state (100% = real size, 1 image pixel = 1 display pixel)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch display mode for images with alpha channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the zooming state (100% = real size, 1 image pixel = 1 display pixel)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display the size of the image in pixels</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetImageNavigatorClass</name>
    <message>
        <source>CWidgetImageNavigator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Navigator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alpha ch.disp.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetImageThumbnailsClass</name>
    <message>
        <source>CWidgetImageThumbnails</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetManualCorrections</name>
    <message>
        <source>Shortcut key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Cyan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Magenta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase Brightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrow Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduce Brightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrow Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase Contrast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduce Contrast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase Saturation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduce Saturation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brighten up dark areas more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brighten up dark areas less</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle to convert image to neutral monochrome (black and white) or back to color. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle to convert image to toned (sepia-like) monochrome or back to color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The applied monochrome tone can be modified in the Configuration-Settings menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset the manual correction parameters to 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo (Ctrl + Z)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhance the image with the current manual corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original image without any corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview of image, enhanced and with applied manual corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Special Corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BW</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sep.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual Correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This image has not been enhanced without manual correction.
This first time the image will be enhanced without manual correction.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual correction limit (stronger manual corrections are not possible)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetManualCorrectionsClass</name>
    <message>
        <source>CWidgetManualCorrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual Corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Br+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contr+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sat+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Br-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contr-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sat-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R:00, B:00, G:00...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Special Corrections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shad+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shad-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BW</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sep.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetOriginalImageInfoClass</name>
    <message>
        <source>CWidgetOriginalImageInfo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original Image Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetProcessInfoClass</name>
    <message>
        <source>CWidgetProcessInfo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Process Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetResizeCropping</name>
    <message>
        <source>Check this to modify image size of enhanced image (resampling and cropping).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify the factor, the image will be resized (1.0 =  same size)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Define the width/height of the output image in pixel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Define the mode for specifying the resize data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Define the method for resampling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check this for being able to crop the image. After range has been selected, 
press Enhance to crop the image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>draw the section to be cropped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pixel coordinates of the cropped section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resampling Factor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small Side [Pixel]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Width [Pixel]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Height [Pixel]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bicubic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Biquadratic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bilinear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nearest Neighbor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Area selectable with mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output pixel size small side</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output pixel width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output pixel height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output image width %1, height %2, %3 MPixel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetResizeCroppingClass</name>
    <message>
        <source>CWidgetResizeCropping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output pixel size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize factor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resampling method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cropping Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cropping Coordinates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Area...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resized image size</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZiridaViewer</name>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English language selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At any time, you can switch the language in the menu &apos;Configuration&apos; -&gt; &apos;Change language&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initialize Enhancement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read ParameterSet INI-File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INI-File:%1, containing the enhancement parameters, could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Homepage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open web browser.
To visit our homepage, go to 
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support request ZIRIDA image enhancement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please type your problem description here. If necessary, you may attach an image file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support Info (do not remove)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Support Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open email client.
Please email your support request to 
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Batch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Images......</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Process Batch...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Process Batch...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open image list
%1
Select other text filelist or multiple image files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start BatchProcessing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FAILED: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening image %1/%2...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Processing image %1/%2...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch-Processing aborted by user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch-Processing successfully done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch-Processing done, not all images processed correctly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhanced images are not saved!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop RER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start RER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Enhanced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual Correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZIRIDA Viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To use this display mode, please activate face detection 
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in the enhancement parameter settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To use this display mode, please activate redeye detection 
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Difference to original can only be displayed, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Curtain display modes can only be displayed, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>if enhanced image 
has not been resized or cropped.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To use this display mode, switch off resize mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>if image is displayed in Fit-Mode.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To use this display mode, switch to Fit-Mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RGB data shown with Alpha channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RGB data shown without Alpha channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only Alpha channel shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhanced Image on left side</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhanced Image in top part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhanced Image in bottom left part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diff.Enh - Orig.Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhanced Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhancing Image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhance Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select and open an image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save modifications in image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the single image processing mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the batch processing mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle between show/hide of the original image info and enhancement info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle between show/hide of the image thumbnails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle between show/hide of the left tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle between show/hide of the right tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open dialog for defining the configuration data of the ZIRIDA Viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change to the English language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change to the German language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change to the French language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change to the Spanish language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load previous image in directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrow left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load next image in directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrow right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhance loaded image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open mode for removing red-eyes interactively.
Rest of enhancement will be done according to 
current enhancement parameter settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save enhanced image depending on the global settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle between original image and enhanced images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display previous enhanced version of image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display next enhanced version of image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays visibility mode of alpha channel (change mode in Image Navigator)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening Image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error opening image
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name too long: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image already enhanced by ZIRIDA, it will not be enhanced.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This image appears to have been already enhanced by ZIRIDA!
Do you really want to allow enhancing the image a second time?

Click YES if you are sure you need to enhance the image
a second time (generally not recommended).
If NO is clicked (recommended), enhancing the image will
not be possible and generate an error message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When a new image is opened, do you want to keep the non-zero manual correction settings for R, G, B, brightness, contrast and saturation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>currently</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &apos;No&apos; (default) to reset them to 0, &apos;Yes&apos; to keep the
current manual correction settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Non-zero manual correction settings for R,G,B, brightness,
contrast and saturation will be preserved (not reset to 0)
when new images are opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual correction settings for R,G,B, brightness,
contrast and saturation will be reset to 0
when new images are opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: %1x%2 Pixel, %3 MPixel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Alpha Channel available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Image metadata available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Available image metadata: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1x%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: %1 Pixel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not supported image format, image cannot be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interactive Red Eye Reduction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting Interactive RedEye reduction mode...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RedEye detection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exif flash tag (%1) indicates that flash did NOT fire! Force RE analysis anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redeye analysis aborted on this image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select rectangle or point for redeye correction
(Undo with right-click on image frame.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RedEye Reduction mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting RedEye Reduction mode FAILED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RedEye Reduction mode left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jpg files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tif files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bmp files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Png files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image text files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File already exists, it will not be overwritten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image will not be saved, as chosen filename 
%1
 is identical to original filename.
 Change default extension or select different destination path.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top value cannot be greater than bottom value
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left value cannot be greater than right value
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum value for Bottom is %1 (height - 1)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum value for Top is %1 (height - 1)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum value for Right is %1 (width - 1)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum value for Left is %1 (width - 1)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking Resize parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save the non-zero manual correction values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>as global R,G,B, brightness, contrast and saturation values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in the ini-file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click No for 0 default values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>By default, non-zero manual correction settings for R,G,B, brightness, contrast and saturation will NOT be stored in parameter ini files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>However, non-zero manual corrections can be saved as global parameters if specifically requested when saving ini files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving Image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide the image / enhancement info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the image / enhancement info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide the image thumbnails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the image thumbnails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide the left tab (enhancement parameters, ...)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the left tab (enhancement parameters, ...)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide the right tab (...)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the right tab (...)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZiridaViewerClass</name>
    <message>
        <source>ZiridaViewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original Image Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhancement Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Images...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0/0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhancement Operations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start RER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Enhanced Versions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2/5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit Sorvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhance Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Enhancement Parameter Set...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Enhancement Parameter Set...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single Image Processing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>German</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>French</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings...</source>
        <comment>Settings</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About...</source>
        <comment>About</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Homepage...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Support email...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
