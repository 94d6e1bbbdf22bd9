<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CDlgAbout</name>
    <message>
        <source>ZIRIDA Viewer</source>
        <translation>ZIRIDA Viewer</translation>
    </message>
</context>
<context>
    <name>CDlgAboutClass</name>
    <message>
        <source>CDlgAbout</source>
        <translation>CDlgAbout</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>CDlgBatchProcResClass</name>
    <message>
        <source>Result of Batch Processing</source>
        <translation>Ergebnis der Stapelverarbeitung</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Zusammenfassung</translation>
    </message>
    <message>
        <source>Save directory:</source>
        <translation>Speicherverzeichnis:</translation>
    </message>
    <message>
        <source>Images to be enhanced:</source>
        <translation>Zu verbessernde Bilder:</translation>
    </message>
    <message>
        <source>Enhanced Images:</source>
        <translation>Verbesserte Bilder:</translation>
    </message>
    <message>
        <source>Failed Images:</source>
        <translation>Fehlgeschlagene Bilder:</translation>
    </message>
</context>
<context>
    <name>CDlgOptions</name>
    <message>
        <source>ZIRIDA Viewer Configuration</source>
        <translation>ZIRIDA Viewer Konfiguration</translation>
    </message>
    <message>
        <source>Select one of these available configuration categories.</source>
        <translation>Wählen Sie eine der verfügbaren Konfigurationskategorien.</translation>
    </message>
    <message>
        <source>Define the background color for the ZIRIDA Viewer.</source>
        <translation>Hintergrundfarbe des ZIRIDA Viewers festlegen.</translation>
    </message>
    <message>
        <source>Display the original image info within a separate field on top of the viewer.</source>
        <translation>Informationen zum Originalbild in einem eigenen Feld oberhalb des Viewers anzeigen.</translation>
    </message>
    <message>
        <source>Display the enhanced image info within a separate field on top of the viewer.</source>
        <translation>Informationen zum verbesserten Bild in einem eigenen Feld oberhalb des Viewers anzeigen.</translation>
    </message>
    <message>
        <source>Display the image size and the zoom factor underneath the image.</source>
        <translation>Bildgröße und Zoomfaktor unterhalb des Bildes anzeigen.</translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the top elements.</source>
        <translation>Schaltelement zum Ein-/Ausblenden der oberen Elemente anzeigen.</translation>
    </message>
    <message>
        <source>List of the elements to be shown in the left tab.</source>
        <translation>Liste der Elemente, die im linken Register angezeigt werden.</translation>
    </message>
    <message>
        <source>List of the elements to be shown in the right tab.</source>
        <translation>Liste der Elemente, die im rechten Register angezeigt werden.</translation>
    </message>
    <message>
        <source>List of all the available elements, not yet assigned to a tab.</source>
        <translation>Liste aller verfügbaren Elemente, die noch keinem Register zugeordnet sind.</translation>
    </message>
    <message>
        <source>Move the selected element one position up within the list.</source>
        <translation>Ausgewähltes Element in der Liste um eine Position nach oben verschieben.</translation>
    </message>
    <message>
        <source>Move the selected element one position down within the list.</source>
        <translation>Ausgewähltes Element in der Liste um eine Position nach unten verschieben.</translation>
    </message>
    <message>
        <source>Remove the selected element from the tab.</source>
        <translation>Ausgewähltes Element aus dem Register entfernen.</translation>
    </message>
    <message>
        <source>Add selected element to the left tab.</source>
        <translation>Ausgewähltes Element zum linken Register hinzufügen.</translation>
    </message>
    <message>
        <source>Add selected element to the right tab.</source>
        <translation>Ausgewähltes Element zum rechten Register hinzufügen.</translation>
    </message>
    <message>
        <source>Show the images of the selected directory as thumbnails at the bottom of the viewer.</source>
        <translation>Bilder des ausgewählten Verzeichnisses als Miniaturansichten unten im Viewer anzeigen.</translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the bottom elements.</source>
        <translation>Schaltelement zum Ein-/Ausblenden der unteren Elemente anzeigen.</translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the right tab.</source>
        <translation>Schaltelement zum Ein-/Ausblenden des rechten Registers anzeigen.</translation>
    </message>
    <message>
        <source>Default values for the display settings.</source>
        <translation>Standardwerte für die Anzeigeeinstellungen.</translation>
    </message>
    <message>
        <source>Enable batch processing within the viewer.</source>
        <translation>Stapelverarbeitung im Viewer aktivieren.</translation>
    </message>
    <message>
        <source>Size of resized image will be original size, multiplied by fixed factor.
The value of the factor has to be set in the main window.</source>
        <translation>Die Größe des skalierten Bildes ist die Originalgröße multipliziert mit einem festen Faktor.
Der Wert des Faktors wird im Hauptfenster eingestellt.</translation>
    </message>
    <message>
        <source>All resized images will have the same size of the smaller side.
The size in pixels has to be set in the main window.</source>
        <translation>Alle skalierten Bilder haben dieselbe Größe der kürzeren Seite.
Die Größe in Pixeln wird im Hauptfenster eingestellt.</translation>
    </message>
    <message>
        <source>All resized images will have the same width.
The size in pixels has to be set in the main window.</source>
        <translation>Alle skalierten Bilder haben dieselbe Breite.
Die Größe in Pixeln wird im Hauptfenster eingestellt.</translation>
    </message>
    <message>
        <source>All resized images will have the same height.
The size in pixels has to be set in the main window.</source>
        <translation>Alle skalierten Bilder haben dieselbe Höhe.
Die Größe in Pixeln wird im Hauptfenster eingestellt.</translation>
    </message>
    <message>
        <source>Default values for the resize / cropping settings.</source>
        <translation>Standardwerte für die Einstellungen zu Skalieren / Zuschneiden.</translation>
    </message>
    <message>
        <source>If checked, images will not be saved in same folder as the original 
input image, but in folder specified below.</source>
        <translation>Wenn aktiviert, werden die Bilder nicht im Ordner des 
Originalbildes gespeichert, sondern im unten angegebenen Ordner.</translation>
    </message>
    <message>
        <source>Specifies extension added to original image filename when the 
image is saved.</source>
        <translation>Endung, die beim Speichern an den Dateinamen des 
Originalbildes angehängt wird.</translation>
    </message>
    <message>
        <source>Image compression quality if saved in jpeg format.
Maximum value 100 for highest quality and largest file size.</source>
        <translation>Kompressionsqualität beim Speichern im JPEG-Format.
Höchstwert 100 für beste Qualität und größte Datei.</translation>
    </message>
    <message>
        <source>Default DPI resolution value (pixel per inch) used if no other information is available in image.</source>
        <translation>Standard-DPI-Auflösung (Pixel pro Zoll), wenn das Bild keine andere Angabe enthält.</translation>
    </message>
    <message>
        <source>Save enhanced image in sRGB color space, without embedded ICC profile.</source>
        <translation>Verbessertes Bild im sRGB-Farbraum speichern, ohne eingebettetes ICC-Profil.</translation>
    </message>
    <message>
        <source>Save enhanced image in same RGB color space as original 
input image. The corresponding ICC profile will be embedded.</source>
        <translation>Verbessertes Bild im selben RGB-Farbraum wie das 
Originalbild speichern. Das zugehörige ICC-Profil wird eingebettet.</translation>
    </message>
    <message>
        <source>Save all enhanced images in RGB color space corresponding to 
ICC output profile specified here.
The corresponding ICC profile will be embedded.</source>
        <translation>Alle verbesserten Bilder im RGB-Farbraum des hier 
angegebenen ICC-Ausgabeprofils speichern.
Das zugehörige ICC-Profil wird eingebettet.</translation>
    </message>
    <message>
        <source>Default values for the save options.</source>
        <translation>Standardwerte für die Speicheroptionen.</translation>
    </message>
    <message>
        <source>If checked, images enhanced in batch processing mode will be saved 
according to destination path and extension specified above.
If unchecked, batch processing mode displays images without saving them.</source>
        <translation>Wenn aktiviert, werden in der Stapelverarbeitung verbesserte Bilder 
gemäß oben angegebenem Zielpfad und Endung gespeichert.
Wenn deaktiviert, zeigt die Stapelverarbeitung die Bilder nur an, ohne sie zu speichern.</translation>
    </message>
    <message>
        <source>Default values for the batch processing settings.</source>
        <translation>Standardwerte für die Einstellungen der Stapelverarbeitung.</translation>
    </message>
    <message>
        <source>If checked, an Excel-readable text file will be written to the program&apos;s run 
directory, with different analysis results (1 line per enhanced image).</source>
        <translation>Wenn aktiviert, wird im Programmverzeichnis eine mit Excel lesbare 
Textdatei mit verschiedenen Analyseergebnissen geschrieben (1 Zeile pro verbessertem Bild).</translation>
    </message>
    <message>
        <source>Default values for the miscellaneous settings.</source>
        <translation>Standardwerte für die sonstigen Einstellungen.</translation>
    </message>
    <message>
        <source>Manual correction step increment</source>
        <translation>Schrittweite der manuellen Korrektur</translation>
    </message>
    <message>
        <source> for R,G,B,C,M,Y and brightness buttons</source>
        <translation> für R-, G-, B-, C-, M-, Y- und Helligkeitstasten</translation>
    </message>
    <message>
        <source> for contrast button</source>
        <translation> für die Kontrasttaste</translation>
    </message>
    <message>
        <source> for saturation button</source>
        <translation> für die Sättigungstaste</translation>
    </message>
    <message>
        <source> for special correction Shadow button</source>
        <translation> für die Spezialkorrektur Schatten</translation>
    </message>
    <message>
        <source>Red color balance value of toned monochrome correction</source>
        <translation>Rot-Farbbalance der getönten Monochrom-Korrektur</translation>
    </message>
    <message>
        <source>Green color balance value of toned monochrome correction</source>
        <translation>Grün-Farbbalance der getönten Monochrom-Korrektur</translation>
    </message>
    <message>
        <source>Blue color balance value of toned monochrome correction</source>
        <translation>Blau-Farbbalance der getönten Monochrom-Korrektur</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>Resize / Cropping</source>
        <translation>Skalieren / Zuschneiden</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation>Stapelverarbeitung</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Invalid save destination path.</source>
        <translation>Ungültiger Speicherpfad.</translation>
    </message>
    <message>
        <source>Invalid output profile.</source>
        <translation>Ungültiges Ausgabeprofil.</translation>
    </message>
    <message>
        <source>Invalid jpg compression quality.</source>
        <translation>Ungültige JPG-Kompressionsqualität.</translation>
    </message>
    <message>
        <source>Invalid jpg compression quality (select value from 1 to 100).</source>
        <translation>Ungültige JPG-Kompressionsqualität (Wert von 1 bis 100 wählen).</translation>
    </message>
    <message>
        <source>Invalid DPI resolution</source>
        <translation>Ungültige DPI-Auflösung</translation>
    </message>
    <message>
        <source>Invalid DPI resolution (negative value).</source>
        <translation>Ungültige DPI-Auflösung (negativer Wert).</translation>
    </message>
    <message>
        <source>Invalid DPI resolution (too low value).</source>
        <translation>Ungültige DPI-Auflösung (zu kleiner Wert).</translation>
    </message>
    <message>
        <source>Invalid manual correction step</source>
        <translation>Ungültige Schrittweite der manuellen Korrektur</translation>
    </message>
    <message>
        <source> (select positive value smaller than 1.0)</source>
        <translation> (positiven Wert kleiner als 1.0 wählen)</translation>
    </message>
    <message>
        <source>Invalid red color balance value of toned monochrome correction</source>
        <translation>Ungültige Rot-Farbbalance der getönten Monochrom-Korrektur</translation>
    </message>
    <message>
        <source>Invalid green color balance value of toned monochrome correction</source>
        <translation>Ungültige Grün-Farbbalance der getönten Monochrom-Korrektur</translation>
    </message>
    <message>
        <source>Invalid blue color balance value of toned monochrome correction</source>
        <translation>Ungültige Blau-Farbbalance der getönten Monochrom-Korrektur</translation>
    </message>
    <message>
        <source>Validate Input</source>
        <translation>Eingabe prüfen</translation>
    </message>
    <message>
        <source>Select Output Profile</source>
        <translation>Ausgabeprofil auswählen</translation>
    </message>
    <message>
        <source>Output Profile (*.icc *.icm)</source>
        <translation>Ausgabeprofil (*.icc *.icm)</translation>
    </message>
    <message>
        <source>Select Path for saving the enhanced images</source>
        <translation>Pfad zum Speichern der verbesserten Bilder auswählen</translation>
    </message>
</context>
<context>
    <name>CDlgOptionsClass</name>
    <message>
        <source>ZIRIDA Viewer Configuration</source>
        <translation>ZIRIDA Viewer Konfiguration</translation>
    </message>
    <message>
        <source>DisplayOptions</source>
        <translation>Anzeigeoptionen</translation>
    </message>
    <message>
        <source>Background Style</source>
        <translation>Hintergrundstil</translation>
    </message>
    <message>
        <source>Display in separate fields</source>
        <translation>In eigenen Feldern anzeigen</translation>
    </message>
    <message>
        <source>Original Image info</source>
        <translation>Info Originalbild</translation>
    </message>
    <message>
        <source>Enhancement Results</source>
        <translation>Verbesserungsergebnisse</translation>
    </message>
    <message>
        <source>Enable Toggle View (Top)</source>
        <translation>Umschaltansicht aktivieren (oben)</translation>
    </message>
    <message>
        <source>Display Image Size and Zoom Info</source>
        <translation>Bildgröße und Zoominfo anzeigen</translation>
    </message>
    <message>
        <source>Display in tabs</source>
        <translation>In Registern anzeigen</translation>
    </message>
    <message>
        <source>Left Tab</source>
        <translation>Linkes Register</translation>
    </message>
    <message>
        <source>Available Items</source>
        <translation>Verfügbare Elemente</translation>
    </message>
    <message>
        <source>Right Tab</source>
        <translation>Rechtes Register</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Auf</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Ab</translation>
    </message>
    <message>
        <source>Enable Toggle View  (Right)</source>
        <translation>Umschaltansicht aktivieren (rechts)</translation>
    </message>
    <message>
        <source>Display Images as Thumbnails</source>
        <translation>Bilder als Miniaturansichten anzeigen</translation>
    </message>
    <message>
        <source>Display Image Thumbnails</source>
        <translation>Miniaturansichten anzeigen</translation>
    </message>
    <message>
        <source>Enable Toggle View (Bottom)</source>
        <translation>Umschaltansicht aktivieren (unten)</translation>
    </message>
    <message>
        <source>Display Setting Defaults</source>
        <translation>Standardwerte Anzeige</translation>
    </message>
    <message>
        <source>Resize and Cropping Options</source>
        <translation>Optionen Skalieren und Zuschneiden</translation>
    </message>
    <message>
        <source>Resampling Factor Determination</source>
        <translation>Bestimmung des Skalierungsfaktors</translation>
    </message>
    <message>
        <source>Specify resampling factor</source>
        <translation>Skalierungsfaktor angeben</translation>
    </message>
    <message>
        <source>Specify pixel size of small side</source>
        <translation>Pixelgröße der kürzeren Seite angeben</translation>
    </message>
    <message>
        <source>Specify pixel size of image width</source>
        <translation>Pixelbreite des Bildes angeben</translation>
    </message>
    <message>
        <source>Specify pixel size of image height</source>
        <translation>Pixelhöhe des Bildes angeben</translation>
    </message>
    <message>
        <source>Resize/Cropping Defaults</source>
        <translation>Standardwerte Skalieren/Zuschneiden</translation>
    </message>
    <message>
        <source>Save Options</source>
        <translation>Speicheroptionen</translation>
    </message>
    <message>
        <source>different destination path</source>
        <translation>anderer Zielpfad</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Output color space</source>
        <translation>Ausgabefarbraum</translation>
    </message>
    <message>
        <source>sRGB</source>
        <translation>sRGB</translation>
    </message>
    <message>
        <source>same as input profile embedded in original image (if any)</source>
        <translation>wie das im Originalbild eingebettete Eingabeprofil (falls vorhanden)</translation>
    </message>
    <message>
        <source>other, according to ICC output profile in path, specified below</source>
        <translation>anderer, gemäß dem unten angegebenen ICC-Ausgabeprofil</translation>
    </message>
    <message>
        <source>Default extension</source>
        <translation>Standardendung</translation>
    </message>
    <message>
        <source>Jpeg compression quality</source>
        <translation>JPEG-Kompressionsqualität</translation>
    </message>
    <message>
        <source>Save mode for DPI resolution value</source>
        <translation>Speichermodus für die DPI-Auflösung</translation>
    </message>
    <message>
        <source>Save always</source>
        <translation>Immer speichern</translation>
    </message>
    <message>
        <source>Save only if DPI data available</source>
        <translation>Nur speichern, wenn DPI-Daten vorhanden</translation>
    </message>
    <message>
        <source>Save default DPI to all images</source>
        <translation>Standard-DPI in allen Bildern speichern</translation>
    </message>
    <message>
        <source>Do not save DPI information</source>
        <translation>Keine DPI-Information speichern</translation>
    </message>
    <message>
        <source>Default DPI value</source>
        <translation>Standard-DPI-Wert</translation>
    </message>
    <message>
        <source>DPI handling when resampling</source>
        <translation>DPI-Behandlung beim Skalieren</translation>
    </message>
    <message>
        <source>Keep DPI resolution value</source>
        <translation>DPI-Auflösung beibehalten</translation>
    </message>
    <message>
        <source>Keep image size in cm / inch</source>
        <translation>Bildgröße in cm / Zoll beibehalten</translation>
    </message>
    <message>
        <source>Save Options Defaults</source>
        <translation>Standardwerte Speicheroptionen</translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation>Stapelverarbeitung</translation>
    </message>
    <message>
        <source>Enable Batch Processing</source>
        <translation>Stapelverarbeitung aktivieren</translation>
    </message>
    <message>
        <source>Save Images in Batch Processing mode</source>
        <translation>Bilder in der Stapelverarbeitung speichern</translation>
    </message>
    <message>
        <source>Batch Processing Defaults</source>
        <translation>Standardwerte Stapelverarbeitung</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Write Excel-readable result files</source>
        <translation>Mit Excel lesbare Ergebnisdateien schreiben</translation>
    </message>
    <message>
        <source>Manual Correction Steps</source>
        <translation>Schritte der manuellen Korrektur</translation>
    </message>
    <message>
        <source>Color and brightness</source>
        <translation>Farbe und Helligkeit</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Sättigung</translation>
    </message>
    <message>
        <source>Shadow (brighten up dark areas)</source>
        <translation>Schatten (dunkle Bereiche aufhellen)</translation>
    </message>
    <message>
        <source>Monochrome Tone (for Toned B&amp;&amp;W in Manual Special Corrections)</source>
        <translation>Monochromton (für getöntes S&amp;&amp;W in manuellen Spezialkorrekturen)</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Miscellaneous Defaults</source>
        <translation>Standardwerte Sonstiges</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>CEnhance</name>
    <message>
        <source>Error creating enhancement object</source>
        <translation>Fehler beim Erzeugen des Verbesserungsobjekts</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Die Datei ist leer.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file is not an image, or its format is not supported.</source>
        <translation>Die Datei ist kein Bild, oder ihr Format wird nicht unterstützt.</translation>
    </message>
    <message>
        <source>The file ends early: the image data is incomplete.</source>
        <translation>Die Datei endet vorzeitig: Die Bilddaten sind unvollständig.</translation>
    </message>
    <message>
        <source>The image is too large to open (%1 x %2 pixels).</source>
        <translation>Das Bild ist zu groß zum Öffnen (%1 x %2 Pixel).</translation>
    </message>
    <message>
        <source>The image data is damaged.</source>
        <translation>Die Bilddaten sind beschädigt.</translation>
    </message>
    <message>
        <source>The image cannot be opened.</source>
        <translation>Das Bild kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Error opening the image</source>
        <translation>Fehler beim Öffnen des Bildes</translation>
    </message>
    <message>
        <source>no embedded ICC profile</source>
        <translation>kein eingebettetes ICC-Profil</translation>
    </message>
    <message>
        <source>, CMYK data</source>
        <translation>, CMYK-Daten</translation>
    </message>
    <message>
        <source>, gray data</source>
        <translation>, Graustufendaten</translation>
    </message>
    <message>
        <source>, Lab data</source>
        <translation>, Lab-Daten</translation>
    </message>
    <message>
        <source>, RGB data</source>
        <translation>, RGB-Daten</translation>
    </message>
    <message>
        <source>embedded ICC profile: %1</source>
        <translation>eingebettetes ICC-Profil: %1</translation>
    </message>
    <message>
        <source>Error applying ICC input profile</source>
        <translation>Fehler beim Anwenden des ICC-Eingabeprofils</translation>
    </message>
    <message>
        <source>Error applying ICC profiles</source>
        <translation>Fehler beim Anwenden der ICC-Profile</translation>
    </message>
    <message>
        <source>Error loading enhancement parameters</source>
        <translation>Fehler beim Laden der Verbesserungsparameter</translation>
    </message>
    <message>
        <source>Error loading specified 
output ICC profile (%1).
Image will be saved without profile.</source>
        <translation>Fehler beim Laden des angegebenen 
ICC-Ausgabeprofils (%1).
Das Bild wird ohne Profil gespeichert.</translation>
    </message>
    <message>
        <source>Error enhancing the image</source>
        <translation>Fehler beim Verbessern des Bildes</translation>
    </message>
    <message>
        <source>Error during manual correction</source>
        <translation>Fehler bei der manuellen Korrektur</translation>
    </message>
    <message>
        <source>Global brightness/color corr.: %1 / %2, </source>
        <translation>Globale Helligkeits-/Farbkorr.: %1 / %2, </translation>
    </message>
    <message>
        <source>detected as monochrome, </source>
        <translation>als monochrom erkannt, </translation>
    </message>
    <message>
        <source>detected as artificial, </source>
        <translation>als künstlich erkannt, </translation>
    </message>
    <message>
        <source>Noise strength: %1, </source>
        <translation>Rauschstärke: %1, </translation>
    </message>
    <message>
        <source>no noise red. applied, </source>
        <translation>keine Rauschunterdr. angewendet, </translation>
    </message>
    <message>
        <source>skin tone adj: %1, </source>
        <translation>Hauttonanp.: %1, </translation>
    </message>
    <message>
        <source>no skin tone adj., </source>
        <translation>keine Hauttonanp., </translation>
    </message>
    <message>
        <source>adapt. flash: %1, </source>
        <translation>adapt. Blitz: %1, </translation>
    </message>
    <message>
        <source>no adapt. flash, </source>
        <translation>kein adapt. Blitz, </translation>
    </message>
    <message>
        <source>%1 sec (%2 MPix./sec, %3 sec/MPix.input)</source>
        <translation>%1 s (%2 MPix./s, %3 s/MPix. Eingabe)</translation>
    </message>
    <message>
        <source>Error getting process info</source>
        <translation>Fehler beim Abrufen der Verarbeitungsinfo</translation>
    </message>
    <message>
        <source>%1 images processed in %2 sec (%3 MPixel/sec or %4 sec/MPixel input, </source>
        <translation>%1 Bilder in %2 s verarbeitet (%3 MPixel/s oder %4 s/MPixel Eingabe, </translation>
    </message>
    <message>
        <source>%1 MPixel/sec or %2 sec/MPixel output)</source>
        <translation>%1 MPixel/s oder %2 s/MPixel Ausgabe)</translation>
    </message>
    <message>
        <source>You cannot use interactive Redeye correction, when you are resizing image</source>
        <translation>Die interaktive Rote-Augen-Korrektur ist nicht möglich, während das Bild skaliert wird</translation>
    </message>
    <message>
        <source>Switch the resizing mode off before starting the interactive Redeye correction</source>
        <translation>Schalten Sie das Skalieren aus, bevor Sie die interaktive Rote-Augen-Korrektur starten</translation>
    </message>
    <message>
        <source>Please use enhancement parameters with activated Redeye correction for interactive RER.</source>
        <translation>Bitte verwenden Sie für die interaktive Rote-Augen-Korrektur Verbesserungsparameter mit aktivierter Rote-Augen-Korrektur.</translation>
    </message>
    <message>
        <source>Error starting interactive RER</source>
        <translation>Fehler beim Starten der interaktiven Rote-Augen-Korrektur</translation>
    </message>
    <message>
        <source>Error doing interactive RER</source>
        <translation>Fehler bei der interaktiven Rote-Augen-Korrektur</translation>
    </message>
    <message>
        <source>Error terminating interactive RER</source>
        <translation>Fehler beim Beenden der interaktiven Rote-Augen-Korrektur</translation>
    </message>
    <message>
        <source>Error saving image</source>
        <translation>Fehler beim Speichern des Bildes</translation>
    </message>
    <message>
        <source>The image cannot be written to %1.</source>
        <translation>Das Bild kann nicht nach %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>The file system of %1 does not take the name %2: it refuses the characters %3 and control characters.</source>
        <translation>Das Dateisystem von %1 nimmt den Namen %2 nicht an: es lehnt die Zeichen %3 und Steuerzeichen ab.</translation>
    </message>
    <message>
        <source>Error getting image directory info</source>
        <translation>Fehler beim Abrufen der Verzeichnisinformationen</translation>
    </message>
    <message>
        <source>The files changed while %1 was checked; the newest save stays under it and the file it replaced is kept as %2.</source>
        <translation>Die Dateien haben sich geändert, während %1 geprüft wurde; das neueste Speichern bleibt unter diesem Namen, und die Datei, die es ersetzt hat, ist als %2 aufbewahrt.</translation>
    </message>
    <message>
        <source>The files changed while %1 was checked; the file taken from under it is kept as %2.</source>
        <translation>Die Dateien haben sich geändert, während %1 geprüft wurde; die Datei, die unter diesem Namen weggenommen wurde, ist als %2 aufbewahrt.</translation>
    </message>
    <message>
        <source>Another file came under %1 while it was replaced; the file agreed to be replaced is kept as %2.</source>
        <translation>Während %1 ersetzt wurde, kam eine andere Datei unter diesen Namen; die Datei, deren Ersetzen zugestimmt wurde, ist als %2 aufbewahrt.</translation>
    </message>
</context>
<context>
    <name>CImageHelper</name>
    <message>
        <source>%1/%2</source>
        <translation>%1/%2</translation>
    </message>
</context>
<context>
    <name>CTexts</name>
    <message>
        <source>EnhancementParameters</source>
        <translation>Verbesserungsparameter</translation>
    </message>
    <message>
        <source>All the parameters for the image enhancement</source>
        <translation>Alle Parameter der Bildverbesserung</translation>
    </message>
    <message>
        <source>Image Navigator</source>
        <translation>Bildnavigator</translation>
    </message>
    <message>
        <source>Tools for zooming/moving within image</source>
        <translation>Werkzeuge zum Zoomen/Verschieben im Bild</translation>
    </message>
    <message>
        <source>Resize / Crop</source>
        <translation>Skalieren / Zuschneiden</translation>
    </message>
    <message>
        <source>Tools for resizing / cropping</source>
        <translation>Werkzeuge zum Skalieren / Zuschneiden</translation>
    </message>
    <message>
        <source>Original Image Info</source>
        <translation>Info Originalbild</translation>
    </message>
    <message>
        <source>Contains information of the original image</source>
        <translation>Enthält Informationen zum Originalbild</translation>
    </message>
    <message>
        <source>Enhancement Result</source>
        <translation>Verbesserungsergebnis</translation>
    </message>
    <message>
        <source>Contains information for the enhanced images</source>
        <translation>Enthält Informationen zu den verbesserten Bildern</translation>
    </message>
    <message>
        <source>Process Info</source>
        <translation>Verarbeitungsinfo</translation>
    </message>
    <message>
        <source>Contains statistical info about processing times of the enhanced images</source>
        <translation>Enthält statistische Angaben zu den Verarbeitungszeiten der verbesserten Bilder</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>Anzeigemodus</translation>
    </message>
    <message>
        <source>Different modes for comparing the enhanced image with the original image</source>
        <translation>Verschiedene Modi zum Vergleich des verbesserten Bildes mit dem Originalbild</translation>
    </message>
    <message>
        <source>Manual Corrections</source>
        <translation>Manuelle Korrekturen</translation>
    </message>
    <message>
        <source>Tools for manual corrections of an image</source>
        <translation>Werkzeuge für manuelle Korrekturen eines Bildes</translation>
    </message>
</context>
<context>
    <name>CWidgetDisplayMode</name>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Curtain LR</source>
        <translation>Vorhang LR</translation>
    </message>
    <message>
        <source>Curtain TB</source>
        <translation>Vorhang OU</translation>
    </message>
    <message>
        <source>Curtain LT</source>
        <translation>Vorhang LO</translation>
    </message>
    <message>
        <source>Show difference to original</source>
        <translation>Differenz zum Original anzeigen</translation>
    </message>
    <message>
        <source>Show faces</source>
        <translation>Gesichter anzeigen</translation>
    </message>
    <message>
        <source>Show red eyes</source>
        <translation>Rote Augen anzeigen</translation>
    </message>
    <message>
        <source>Mode for comparing original image with enhanced images</source>
        <translation>Modus zum Vergleich des Originalbildes mit den verbesserten Bildern</translation>
    </message>
    <message>
        <source>Display range for mixed display of original and enhanced image</source>
        <translation>Anzeigebereich für die gemischte Anzeige von Original und verbessertem Bild</translation>
    </message>
</context>
<context>
    <name>CWidgetDisplayModeClass</name>
    <message>
        <source>CWidgetDisplayMode</source>
        <translation>CWidgetDisplayMode</translation>
    </message>
    <message>
        <source>Display Mode Parameters</source>
        <translation>Parameter des Anzeigemodus</translation>
    </message>
</context>
<context>
    <name>CWidgetEnhancementParameters</name>
    <message>
        <source>Default Processing Sequence</source>
        <translation>Standard-Verarbeitungsreihenfolge</translation>
    </message>
    <message>
        <source>Resize after Enhance (=Default)</source>
        <translation>Skalieren nach Verbessern (=Standard)</translation>
    </message>
    <message>
        <source>Resize before Enhance</source>
        <translation>Skalieren vor Verbessern</translation>
    </message>
    <message>
        <source>Redeye correction first</source>
        <translation>Rote-Augen-Korrektur zuerst</translation>
    </message>
    <message>
        <source>No Enhance</source>
        <translation>Keine Verbesserung</translation>
    </message>
    <message>
        <source>Normal Enhance</source>
        <translation>Normale Verbesserung</translation>
    </message>
    <message>
        <source>No Enhance, No Man.Color Corr.</source>
        <translation>Keine Verbesserung, keine man. Farbkorr.</translation>
    </message>
    <message>
        <source>Normal Enhance, No Man.Col.Corr.</source>
        <translation>Normale Verbesserung, keine man. Farbkorr.</translation>
    </message>
    <message>
        <source>No Redeye correction</source>
        <translation>Keine Rote-Augen-Korrektur</translation>
    </message>
    <message>
        <source>Redeye corr., Safe Mode</source>
        <translation>Rote-Augen-Korr., sicherer Modus</translation>
    </message>
    <message>
        <source>Redeye corr., Extended Mode</source>
        <translation>Rote-Augen-Korr., erweiterter Modus</translation>
    </message>
    <message>
        <source>No Noise Reduction</source>
        <translation>Keine Rauschunterdrückung</translation>
    </message>
    <message>
        <source>Noise Red., Dynamic Profiling</source>
        <translation>Rauschunterdr., dynamisches Profil</translation>
    </message>
    <message>
        <source>Noise Red., No Profiling</source>
        <translation>Rauschunterdr., kein Profil</translation>
    </message>
    <message>
        <source>No Noise Addition</source>
        <translation>Kein Rauschen hinzufügen</translation>
    </message>
    <message>
        <source>Noise Addition</source>
        <translation>Rauschen hinzufügen</translation>
    </message>
    <message>
        <source>Parameter ini files (*.ini);;All Files (*.*)</source>
        <translation>Parameter-INI-Dateien (*.ini);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Enhancement Parameters</source>
        <translation>Verbesserungsparameter</translation>
    </message>
    <message>
        <source>Controls if the enhancement of brightness and colors is applied. </source>
        <translation>Legt fest, ob die Verbesserung von Helligkeit und Farben angewendet wird. </translation>
    </message>
    <message>
        <source>If checked, images that are detected as artificial (drawings, graphical art, etc) 
 are also enhanced. If unchecked, such images are not enhanced.</source>
        <translation>Wenn aktiviert, werden auch als künstlich erkannte Bilder (Zeichnungen, Grafiken usw.) 
 verbessert. Wenn deaktiviert, werden solche Bilder nicht verbessert.</translation>
    </message>
    <message>
        <source>If checked, locally varying sharpening is applied, with strength 
controlled by Sharpening slider of Local Corrections.</source>
        <translation>Wenn aktiviert, wird eine örtlich variierende Schärfung angewendet, deren Stärke 
über den Schärfe-Regler der lokalen Korrekturen gesteuert wird.</translation>
    </message>
    <message>
        <source>Controls strength of exposure brightness correction. With a 
smaller value, underexposed images will remain darker.</source>
        <translation>Steuert die Stärke der Belichtungskorrektur der Helligkeit. Bei einem 
kleineren Wert bleiben unterbelichtete Bilder dunkler.</translation>
    </message>
    <message>
        <source>Controls strength of exposure color correction (removal of color casts).
A smaller value will lead to a more cautious removal of color casts.</source>
        <translation>Steuert die Stärke der Belichtungskorrektur der Farben (Entfernen von Farbstichen).
Ein kleinerer Wert entfernt Farbstiche vorsichtiger.</translation>
    </message>
    <message>
        <source>Controls the strength of local color correction.</source>
        <translation>Steuert die Stärke der lokalen Farbkorrektur.</translation>
    </message>
    <message>
        <source>Controls how strongly bright image areas (highlights) are darkened.
A smaller value leaves highlights brighter than a larger value.</source>
        <translation>Steuert, wie stark helle Bildbereiche (Lichter) abgedunkelt werden.
Ein kleinerer Wert lässt die Lichter heller als ein größerer Wert.</translation>
    </message>
    <message>
        <source>Controls how strongly dark image areas (shadows) are brightened up.
A smaller value leaves shadows darker, a larger value brightens them up more.</source>
        <translation>Steuert, wie stark dunkle Bildbereiche (Schatten) aufgehellt werden.
Ein kleinerer Wert lässt Schatten dunkler, ein größerer Wert hellt sie stärker auf.</translation>
    </message>
    <message>
        <source>Controls the strength of local sharpening (mainly in vegetation areas).</source>
        <translation>Steuert die Stärke der lokalen Schärfung (vor allem in Vegetationsbereichen).</translation>
    </message>
    <message>
        <source>Controls the strength of global sharpening, for instance to adapt output to a 
particular printing device. For adjustment, do not rely on monitor display.</source>
        <translation>Steuert die Stärke der globalen Schärfung, z. B. zur Anpassung der Ausgabe an ein 
bestimmtes Druckgerät. Verlassen Sie sich zur Einstellung nicht auf die Bildschirmanzeige.</translation>
    </message>
    <message>
        <source>Controls the processing sequence, i.e. if resampling is done after or before rest of enhancement (not relevant if resampling is disabled). Default sequence: resampling after enhancement.</source>
        <translation>Steuert die Verarbeitungsreihenfolge, d. h. ob das Skalieren nach oder vor der übrigen Verbesserung erfolgt (ohne Bedeutung, wenn das Skalieren deaktiviert ist). Standardreihenfolge: Skalieren nach der Verbesserung.</translation>
    </message>
    <message>
        <source>Controls if the Red-eye correction is applied or not. Use strength sliders to adjust 
red-eye detection and correction strength. A higher strength value leads to 
more detected and corrected red eyes, but also to more false positives.
Use Safe mode - the Extended Mode is only recommended to force stronger Red-eye 
correction on individual, not ideally corrected images.</source>
        <translation>Legt fest, ob die Rote-Augen-Korrektur angewendet wird. Mit den Stärke-Reglern werden 
Erkennungs- und Korrekturstärke eingestellt. Ein höherer Stärkewert führt zu 
mehr erkannten und korrigierten roten Augen, aber auch zu mehr Fehlerkennungen.
Verwenden Sie den sicheren Modus - der erweiterte Modus wird nur empfohlen, um eine stärkere 
Korrektur bei einzelnen, nicht ideal korrigierten Bildern zu erzwingen.</translation>
    </message>
    <message>
        <source>Controls if noise reduction is applied on grainy images or not. Use the 
Dynamic Noise Profiling mode for automatic detection of noise strength. The Strength 
slider controls how strongly noise is removed for usual color images. The 
Monochrome strength slider controls noise reduction on images detected as monochrome.</source>
        <translation>Legt fest, ob bei körnigen Bildern eine Rauschunterdrückung angewendet wird. Verwenden Sie 
den Modus mit dynamischem Rauschprofil zur automatischen Erkennung der Rauschstärke. Der Stärke-
Regler steuert, wie stark das Rauschen bei gewöhnlichen Farbbildern entfernt wird. Der 
Monochrom-Regler steuert die Rauschunterdrückung bei als monochrom erkannten Bildern.</translation>
    </message>
    <message>
        <source>Controls if noise addition is applied on images or not. The Strength 
slider controls how strongly luminance grain is applied.</source>
        <translation>Legt fest, ob den Bildern Rauschen hinzugefügt wird. Der Stärke-
Regler steuert, wie stark Helligkeitskorn hinzugefügt wird.</translation>
    </message>
    <message>
        <source>Controls the color hue of the average skin tone. Values larger than 0 will lead 
to a more yellow skin tone, values below 0 will shift the skin tones towards magenta. 
Correction strength is also controlled by Strength slider in this group and will 
be less visible for low strength values. Saturation, Brightness and Contrast of 
average skin tone can also be modified - only recommended for advanced users.</source>
        <translation>Steuert den Farbton des mittleren Hauttons. Werte größer als 0 führen 
zu einem gelblicheren Hautton, Werte unter 0 verschieben die Hauttöne in Richtung Magenta. 
Die Korrekturstärke wird auch vom Stärke-Regler dieser Gruppe gesteuert und ist 
bei kleinen Stärkewerten weniger sichtbar. Sättigung, Helligkeit und Kontrast des 
mittleren Hauttons können ebenfalls geändert werden - nur für erfahrene Benutzer empfohlen.</translation>
    </message>
    <message>
        <source>Same function as skin correction group, but for sky color tones. Positive Hue 
values will shift sky color towards blue, negative values towards green.</source>
        <translation>Gleiche Funktion wie die Gruppe Hautkorrektur, aber für Himmelsfarbtöne. Positive Farbton-
Werte verschieben die Himmelsfarbe in Richtung Blau, negative Werte in Richtung Grün.</translation>
    </message>
    <message>
        <source>Same function as skin correction group, but for vegetation color tones (foliage). 
Positive (negative) Hue values will shift vegetation color towards cyan (yellow).</source>
        <translation>Gleiche Funktion wie die Gruppe Hautkorrektur, aber für Vegetationsfarbtöne (Laub). 
Positive (negative) Farbtonwerte verschieben die Vegetationsfarbe in Richtung Cyan (Gelb).</translation>
    </message>
    <message>
        <source>Reset all enhancement parameters to default values.</source>
        <translation>Alle Verbesserungsparameter auf die Standardwerte zurücksetzen.</translation>
    </message>
    <message>
        <source>Read enhancement parameter set from text file.</source>
        <translation>Verbesserungsparametersatz aus einer Textdatei lesen.</translation>
    </message>
    <message>
        <source>Save current enhancement parameter set to text file.</source>
        <translation>Aktuellen Verbesserungsparametersatz in einer Textdatei speichern.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>You can select, if you want to reset 
- the enhancement values only or 
- also the global settings and resize settings.</source>
        <translation>Sie können wählen, ob Sie 
- nur die Verbesserungswerte oder 
- auch die globalen Einstellungen und die Skalierungseinstellungen zurücksetzen wollen.</translation>
    </message>
    <message>
        <source>Do you want to reset the enhancement values only?</source>
        <translation>Wollen Sie nur die Verbesserungswerte zurücksetzen?</translation>
    </message>
    <message>
        <source>Do you want to read the enhancement values only?</source>
        <translation>Wollen Sie nur die Verbesserungswerte lesen?</translation>
    </message>
</context>
<context>
    <name>CWidgetEnhancementParametersClass</name>
    <message>
        <source>CWidgetEnhancementParameters</source>
        <translation>CWidgetEnhancementParameters</translation>
    </message>
    <message>
        <source>Enhancement Parameters</source>
        <translation>Verbesserungsparameter</translation>
    </message>
    <message>
        <source>Enh. Art.Images</source>
        <translation>Künstl. Bilder verb.</translation>
    </message>
    <message>
        <source>Global Corrections</source>
        <translation>Globale Korrekturen</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Local Corrections</source>
        <translation>Lokale Korrekturen</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Lichter</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>Sharpening</source>
        <translation>Schärfe</translation>
    </message>
    <message>
        <source>Face Corrections</source>
        <translation>Gesichtskorrekturen</translation>
    </message>
    <message>
        <source>Face Strength</source>
        <translation>Gesichtsstärke</translation>
    </message>
    <message>
        <source>Skin tone</source>
        <translation>Hautton</translation>
    </message>
    <message>
        <source>Add flash</source>
        <translation>Blitz hinzufügen</translation>
    </message>
    <message>
        <source>Glob. Sharp.</source>
        <translation>Glob. Schärfe</translation>
    </message>
    <message>
        <source>Redeye Correction</source>
        <translation>Rote-Augen-Korrektur</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Eye Strength</source>
        <translation>Augenstärke</translation>
    </message>
    <message>
        <source>Noise Reduction</source>
        <translation>Rauschunterdrückung</translation>
    </message>
    <message>
        <source>Monochr.Str.</source>
        <translation>Monochr.-Stärke</translation>
    </message>
    <message>
        <source>Local Sharpening</source>
        <translation>Lokale Schärfung</translation>
    </message>
    <message>
        <source>Local Skin Corrections</source>
        <translation>Lokale Hautkorrekturen</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Farbton</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Sättigung</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Local Sky Corrections</source>
        <translation>Lokale Himmelskorrekturen</translation>
    </message>
    <message>
        <source>Local Vegetation Corrections</source>
        <translation>Lokale Vegetationskorrekturen</translation>
    </message>
    <message>
        <source>Noise Addition</source>
        <translation>Rauschen hinzufügen</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Load ...</source>
        <translation>Laden ...</translation>
    </message>
    <message>
        <source>Save ...</source>
        <translation>Speichern ...</translation>
    </message>
</context>
<context>
    <name>CWidgetEnhancementResultsClass</name>
    <message>
        <source>CWidgetEnhancementResults</source>
        <translation>CWidgetEnhancementResults</translation>
    </message>
    <message>
        <source>Image Enhance Results</source>
        <translation>Ergebnisse der Bildverbesserung</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>CWidgetImageNavigator</name>
    <message>
        <source>Display the image in the real size (1 image pixel = 1 display pixel)</source>
        <translation>Bild in Originalgröße anzeigen (1 Bildpixel = 1 Anzeigepixel)</translation>
    </message>
    <message>
        <source>Fill the available display space with the image (part of the image might be cut)</source>
        <translation>Verfügbare Anzeigefläche mit dem Bild füllen (ein Teil des Bildes kann abgeschnitten werden)</translation>
    </message>
    <message>
        <source>Fit the image into the available display space (nothing is cut)</source>
        <translation>Bild in die verfügbare Anzeigefläche einpassen (nichts wird abgeschnitten)</translation>
    </message>
    <message>
        <source>Show/Edit the zooming state (100% = real size, 1 image pixel = 1 display pixel)</source>
        <translation>Zoomstufe anzeigen/bearbeiten (100% = Originalgröße, 1 Bildpixel = 1 Anzeigepixel)</translation>
    </message>
    <message>
        <source>Switch display mode for images with alpha channel</source>
        <translation>Anzeigemodus für Bilder mit Alphakanal umschalten</translation>
    </message>
    <message>
        <source>Show the zooming state (100% = real size, 1 image pixel = 1 display pixel)</source>
        <translation>Zoomstufe anzeigen (100% = Originalgröße, 1 Bildpixel = 1 Anzeigepixel)</translation>
    </message>
    <message>
        <source>Display the size of the image in pixels</source>
        <translation>Größe des Bildes in Pixeln anzeigen</translation>
    </message>
</context>
<context>
    <name>CWidgetImageNavigatorClass</name>
    <message>
        <source>CWidgetImageNavigator</source>
        <translation>CWidgetImageNavigator</translation>
    </message>
    <message>
        <source>Image Navigator</source>
        <translation>Bildnavigator</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Füllen</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Alpha ch.disp.</source>
        <translation>Alphakanal-Anz.</translation>
    </message>
</context>
<context>
    <name>CWidgetImageThumbnailsClass</name>
    <message>
        <source>CWidgetImageThumbnails</source>
        <translation>CWidgetImageThumbnails</translation>
    </message>
</context>
<context>
    <name>CWidgetManualCorrections</name>
    <message>
        <source>Shortcut key</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Add Red</source>
        <translation>Rot hinzufügen</translation>
    </message>
    <message>
        <source>Add Green</source>
        <translation>Grün hinzufügen</translation>
    </message>
    <message>
        <source>Add Blue</source>
        <translation>Blau hinzufügen</translation>
    </message>
    <message>
        <source>Add Cyan</source>
        <translation>Cyan hinzufügen</translation>
    </message>
    <message>
        <source>Add Magenta</source>
        <translation>Magenta hinzufügen</translation>
    </message>
    <message>
        <source>Add Yellow</source>
        <translation>Gelb hinzufügen</translation>
    </message>
    <message>
        <source>Increase Brightness</source>
        <translation>Helligkeit erhöhen</translation>
    </message>
    <message>
        <source>Arrow Up</source>
        <translation>Pfeil hoch</translation>
    </message>
    <message>
        <source>Reduce Brightness</source>
        <translation>Helligkeit verringern</translation>
    </message>
    <message>
        <source>Arrow Down</source>
        <translation>Pfeil runter</translation>
    </message>
    <message>
        <source>Increase Contrast</source>
        <translation>Kontrast erhöhen</translation>
    </message>
    <message>
        <source>Reduce Contrast</source>
        <translation>Kontrast verringern</translation>
    </message>
    <message>
        <source>Increase Saturation</source>
        <translation>Sättigung erhöhen</translation>
    </message>
    <message>
        <source>Reduce Saturation</source>
        <translation>Sättigung verringern</translation>
    </message>
    <message>
        <source>Brighten up dark areas more</source>
        <translation>Dunkle Bereiche stärker aufhellen</translation>
    </message>
    <message>
        <source>Brighten up dark areas less</source>
        <translation>Dunkle Bereiche weniger aufhellen</translation>
    </message>
    <message>
        <source>Toggle to convert image to neutral monochrome (black and white) or back to color. </source>
        <translation>Umschalten, um das Bild in neutrales Monochrom (Schwarzweiß) oder zurück in Farbe zu wandeln. </translation>
    </message>
    <message>
        <source>Toggle to convert image to toned (sepia-like) monochrome or back to color.</source>
        <translation>Umschalten, um das Bild in getöntes (sepiaartiges) Monochrom oder zurück in Farbe zu wandeln.</translation>
    </message>
    <message>
        <source>The applied monochrome tone can be modified in the Configuration-Settings menu.</source>
        <translation>Der angewendete Monochromton kann im Menü Konfiguration-Einstellungen geändert werden.</translation>
    </message>
    <message>
        <source>Reset the manual correction parameters to 0</source>
        <translation>Parameter der manuellen Korrektur auf 0 zurücksetzen</translation>
    </message>
    <message>
        <source>Undo (Ctrl + Z)</source>
        <translation>Rückgängig (Ctrl + Z)</translation>
    </message>
    <message>
        <source>Enhance the image with the current manual corrections</source>
        <translation>Bild mit den aktuellen manuellen Korrekturen verbessern</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Eingabetaste</translation>
    </message>
    <message>
        <source>Original image without any corrections</source>
        <translation>Originalbild ohne jede Korrektur</translation>
    </message>
    <message>
        <source>Preview of image, enhanced and with applied manual corrections</source>
        <translation>Vorschau des verbesserten Bildes mit angewendeten manuellen Korrekturen</translation>
    </message>
    <message>
        <source>Special Corrections</source>
        <translation>Spezialkorrekturen</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>BW</source>
        <translation>SW</translation>
    </message>
    <message>
        <source>Sep.</source>
        <translation>Sep.</translation>
    </message>
    <message>
        <source>Manual Correction</source>
        <translation>Manuelle Korrektur</translation>
    </message>
    <message>
        <source>This image has not been enhanced without manual correction.
This first time the image will be enhanced without manual correction.</source>
        <translation>Dieses Bild wurde noch nicht ohne manuelle Korrektur verbessert.
Beim ersten Mal wird das Bild ohne manuelle Korrektur verbessert.</translation>
    </message>
    <message>
        <source>Manual correction limit (stronger manual corrections are not possible)</source>
        <translation>Grenze der manuellen Korrektur (stärkere manuelle Korrekturen sind nicht möglich)</translation>
    </message>
</context>
<context>
    <name>CWidgetManualCorrectionsClass</name>
    <message>
        <source>CWidgetManualCorrections</source>
        <translation>CWidgetManualCorrections</translation>
    </message>
    <message>
        <source>Manual Corrections</source>
        <translation>Manuelle Korrekturen</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Br+</source>
        <translation>Hell+</translation>
    </message>
    <message>
        <source>Contr+</source>
        <translation>Kontr+</translation>
    </message>
    <message>
        <source>Sat+</source>
        <translation>Sätt+</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Br-</source>
        <translation>Hell-</translation>
    </message>
    <message>
        <source>Contr-</source>
        <translation>Kontr-</translation>
    </message>
    <message>
        <source>Sat-</source>
        <translation>Sätt-</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Enhance</source>
        <translation>Verbessern</translation>
    </message>
    <message>
        <source>R:00, B:00, G:00...</source>
        <translation>R:00, B:00, G:00...</translation>
    </message>
    <message>
        <source>Special Corrections</source>
        <translation>Spezialkorrekturen</translation>
    </message>
    <message>
        <source>Shad+</source>
        <translation>Schat+</translation>
    </message>
    <message>
        <source>Shad-</source>
        <translation>Schat-</translation>
    </message>
    <message>
        <source>BW</source>
        <translation>SW</translation>
    </message>
    <message>
        <source>Sep.</source>
        <translation>Sep.</translation>
    </message>
</context>
<context>
    <name>CWidgetOriginalImageInfoClass</name>
    <message>
        <source>CWidgetOriginalImageInfo</source>
        <translation>CWidgetOriginalImageInfo</translation>
    </message>
    <message>
        <source>Original Image Info</source>
        <translation>Info Originalbild</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Profile:</source>
        <translation>Profil:</translation>
    </message>
</context>
<context>
    <name>CWidgetProcessInfoClass</name>
    <message>
        <source>CWidgetProcessInfo</source>
        <translation>CWidgetProcessInfo</translation>
    </message>
    <message>
        <source>Process Info</source>
        <translation>Verarbeitungsinfo</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>CWidgetResizeCropping</name>
    <message>
        <source>Check this to modify image size of enhanced image (resampling and cropping).</source>
        <translation>Aktivieren, um die Größe des verbesserten Bildes zu ändern (Skalieren und Zuschneiden).</translation>
    </message>
    <message>
        <source>Specify the factor, the image will be resized (1.0 =  same size)</source>
        <translation>Faktor angeben, um den das Bild skaliert wird (1.0 = gleiche Größe)</translation>
    </message>
    <message>
        <source>Define the width/height of the output image in pixel</source>
        <translation>Breite/Höhe des Ausgabebildes in Pixeln festlegen</translation>
    </message>
    <message>
        <source>Define the mode for specifying the resize data</source>
        <translation>Modus für die Angabe der Skalierungsdaten festlegen</translation>
    </message>
    <message>
        <source>Define the method for resampling</source>
        <translation>Methode für das Skalieren festlegen</translation>
    </message>
    <message>
        <source>Check this for being able to crop the image. After range has been selected, 
press Enhance to crop the image.</source>
        <translation>Aktivieren, um das Bild zuschneiden zu können. Nach Auswahl des Bereichs 
auf Verbessern klicken, um das Bild zuzuschneiden.</translation>
    </message>
    <message>
        <source>draw the section to be cropped</source>
        <translation>den zuzuschneidenden Ausschnitt zeichnen</translation>
    </message>
    <message>
        <source>pixel coordinates of the cropped section</source>
        <translation>Pixelkoordinaten des zugeschnittenen Ausschnitts</translation>
    </message>
    <message>
        <source>Resampling Factor</source>
        <translation>Skalierungsfaktor</translation>
    </message>
    <message>
        <source>Small Side [Pixel]</source>
        <translation>Kürzere Seite [Pixel]</translation>
    </message>
    <message>
        <source>Image Width [Pixel]</source>
        <translation>Bildbreite [Pixel]</translation>
    </message>
    <message>
        <source>Image Height [Pixel]</source>
        <translation>Bildhöhe [Pixel]</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Bicubic</source>
        <translation>Bikubisch</translation>
    </message>
    <message>
        <source>Biquadratic</source>
        <translation>Biquadratisch</translation>
    </message>
    <message>
        <source>Bilinear</source>
        <translation>Bilinear</translation>
    </message>
    <message>
        <source>Nearest Neighbor</source>
        <translation>Nächster Nachbar</translation>
    </message>
    <message>
        <source>Area selectable with mouse</source>
        <translation>Bereich mit der Maus wählbar</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Output pixel size small side</source>
        <translation>Ausgabegröße kürzere Seite in Pixeln</translation>
    </message>
    <message>
        <source>Output pixel width</source>
        <translation>Ausgabebreite in Pixeln</translation>
    </message>
    <message>
        <source>Output pixel height</source>
        <translation>Ausgabehöhe in Pixeln</translation>
    </message>
    <message>
        <source>Output image width %1, height %2, %3 MPixel</source>
        <translation>Ausgabebild Breite %1, Höhe %2, %3 MPixel</translation>
    </message>
</context>
<context>
    <name>CWidgetResizeCroppingClass</name>
    <message>
        <source>CWidgetResizeCropping</source>
        <translation>CWidgetResizeCropping</translation>
    </message>
    <message>
        <source>Resize Options</source>
        <translation>Skalierungsoptionen</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Output pixel size</source>
        <translation>Ausgabegröße in Pixeln</translation>
    </message>
    <message>
        <source>Resize factor</source>
        <translation>Skalierungsfaktor</translation>
    </message>
    <message>
        <source>Resampling method</source>
        <translation>Skalierungsmethode</translation>
    </message>
    <message>
        <source>Cropping Options</source>
        <translation>Zuschneideoptionen</translation>
    </message>
    <message>
        <source>Cropping Coordinates</source>
        <translation>Zuschneidekoordinaten</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Select Area...</source>
        <translation>Bereich wählen...</translation>
    </message>
    <message>
        <source>Resized image size</source>
        <translation>Größe des skalierten Bildes</translation>
    </message>
</context>
<context>
    <name>LibraryTexts</name>
    <message>
        <source>Analysing the image</source>
        <translation>Analyse des Bildes</translation>
    </message>
    <message>
        <source>Running the correction steps</source>
        <translation>Ausführen der Korrekturschritte</translation>
    </message>
    <message>
        <source>Setting the parameters</source>
        <translation>Setzen der Parameter</translation>
    </message>
    <message>
        <source>Reading the parameters</source>
        <translation>Lesen der Parameter</translation>
    </message>
    <message>
        <source>Loading the parameter file</source>
        <translation>Laden der Parameterdatei</translation>
    </message>
    <message>
        <source>Saving the parameter file</source>
        <translation>Speichern der Parameterdatei</translation>
    </message>
    <message>
        <source>Correcting the red-eye region</source>
        <translation>Korrektur des Rote-Augen-Bereichs</translation>
    </message>
    <message>
        <source>Finishing the red-eye correction</source>
        <translation>Abschluss der Rote-Augen-Korrektur</translation>
    </message>
    <message>
        <source>image record missing</source>
        <translation>Bilddatensatz fehlt</translation>
    </message>
    <message>
        <source>pixel data missing</source>
        <translation>Pixeldaten fehlen</translation>
    </message>
    <message>
        <source>destination image record missing</source>
        <translation>Zielbilddatensatz fehlt</translation>
    </message>
    <message>
        <source>destination pixel data missing</source>
        <translation>Pixeldaten des Zielbildes fehlen</translation>
    </message>
    <message>
        <source>image already processed</source>
        <translation>Bild bereits verarbeitet</translation>
    </message>
    <message>
        <source>geometry set-up failed</source>
        <translation>Einrichten der Geometrie fehlgeschlagen</translation>
    </message>
    <message>
        <source>crop rectangle not inside the image</source>
        <translation>Zuschneiderechteck liegt nicht im Bild</translation>
    </message>
    <message>
        <source>monochrome analysis failed</source>
        <translation>Monochrom-Analyse fehlgeschlagen</translation>
    </message>
    <message>
        <source>face detection failed</source>
        <translation>Gesichtserkennung fehlgeschlagen</translation>
    </message>
    <message>
        <source>interleave differs</source>
        <translation>Verschachtelung weicht ab</translation>
    </message>
    <message>
        <source>colour order does not fit</source>
        <translation>Farbreihenfolge passt nicht</translation>
    </message>
    <message>
        <source>colour-management set-up failed, code</source>
        <translation>Einrichten des Farbmanagements fehlgeschlagen, Code</translation>
    </message>
    <message>
        <source>internal failure</source>
        <translation>interner Fehler</translation>
    </message>
    <message>
        <source>no red-eye analysis for this image</source>
        <translation>keine Rote-Augen-Analyse für dieses Bild</translation>
    </message>
    <message>
        <source>no red-eye analysis, the flash did not fire</source>
        <translation>keine Rote-Augen-Analyse, der Blitz wurde nicht ausgelöst</translation>
    </message>
    <message>
        <source>red-eye region missing</source>
        <translation>Rote-Augen-Bereich fehlt</translation>
    </message>
    <message>
        <source>red-eye correction failed</source>
        <translation>Rote-Augen-Korrektur fehlgeschlagen</translation>
    </message>
    <message>
        <source>red-eye detection failed</source>
        <translation>Rote-Augen-Erkennung fehlgeschlagen</translation>
    </message>
    <message>
        <source>colour lookup table step failed</source>
        <translation>Schritt der Farbtabelle fehlgeschlagen</translation>
    </message>
    <message>
        <source>error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>enhancement analysis failed</source>
        <translation>Analyse für die Bildverbesserung fehlgeschlagen</translation>
    </message>
    <message>
        <source>noise reduction</source>
        <translation>Rauschminderung</translation>
    </message>
    <message>
        <source>local sharpening failed</source>
        <translation>lokale Schärfung fehlgeschlagen</translation>
    </message>
    <message>
        <source>step failed</source>
        <translation>Schritt fehlgeschlagen</translation>
    </message>
    <message>
        <source>resize failed</source>
        <translation>Größenänderung fehlgeschlagen</translation>
    </message>
    <message>
        <source>parameter record missing</source>
        <translation>Parameterdatensatz fehlt</translation>
    </message>
    <message>
        <source>file name missing</source>
        <translation>Dateiname fehlt</translation>
    </message>
    <message>
        <source>parameter file could not be read</source>
        <translation>Parameterdatei konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>parameter file could not be written</source>
        <translation>Parameterdatei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>parameters could not be fetched</source>
        <translation>Parameter konnten nicht abgerufen werden</translation>
    </message>
    <message>
        <source>colour order</source>
        <translation>Farbreihenfolge</translation>
    </message>
    <message>
        <source>not usable with this interleave</source>
        <translation>mit dieser Verschachtelung nicht verwendbar</translation>
    </message>
    <message>
        <source>output colour transform failed</source>
        <translation>Ausgabe-Farbumwandlung fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>ZiridaViewer</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>English language selected.</source>
        <extracomment>Confirms the chosen language; each translation names its own language.</extracomment>
        <translation>Deutsche Sprache ausgewählt.</translation>
    </message>
    <message>
        <source>At any time, you can switch the language in the menu &apos;Configuration&apos; -&gt; &apos;Change language&apos;.</source>
        <translation>Die Sprache können Sie jederzeit im Menü &apos;Konfiguration&apos; -&gt; &apos;Sprache ändern&apos; wechseln.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Initialize Enhancement</source>
        <translation>Verbesserung initialisieren</translation>
    </message>
    <message>
        <source>Read ParameterSet INI-File</source>
        <translation>INI-Datei des Parametersatzes lesen</translation>
    </message>
    <message>
        <source>INI-File:%1, containing the enhancement parameters, could not be opened.</source>
        <translation>Die INI-Datei %1 mit den Verbesserungsparametern konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Open Homepage</source>
        <translation>Homepage öffnen</translation>
    </message>
    <message>
        <source>Could not open web browser.
To visit our homepage, go to 
%1</source>
        <translation>Der Webbrowser konnte nicht geöffnet werden.
Um unsere Homepage zu besuchen, gehen Sie zu 
%1</translation>
    </message>
    <message>
        <source>Support request ZIRIDA image enhancement</source>
        <translation>Supportanfrage ZIRIDA Bildverbesserung</translation>
    </message>
    <message>
        <source>Please type your problem description here. If necessary, you may attach an image file.</source>
        <translation>Bitte beschreiben Sie hier Ihr Problem. Bei Bedarf können Sie eine Bilddatei anhängen.</translation>
    </message>
    <message>
        <source>Support Info (do not remove)</source>
        <translation>Support-Info (nicht entfernen)</translation>
    </message>
    <message>
        <source>Send Support Email</source>
        <translation>Support-E-Mail senden</translation>
    </message>
    <message>
        <source>Could not open email client.
Please email your support request to 
%1</source>
        <translation>Das E-Mail-Programm konnte nicht geöffnet werden.
Bitte senden Sie Ihre Supportanfrage per E-Mail an 
%1</translation>
    </message>
    <message>
        <source>Stop Batch</source>
        <translation>Stapel anhalten</translation>
    </message>
    <message>
        <source>Select Images......</source>
        <translation>Bilder auswählen......</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Start Process Batch...</source>
        <translation>Stapelverarbeitung starten...</translation>
    </message>
    <message>
        <source>Process Batch...</source>
        <translation>Stapel verarbeiten...</translation>
    </message>
    <message>
        <source>Could not open image list
%1
Select other text filelist or multiple image files</source>
        <translation>Die Bildliste
%1
konnte nicht geöffnet werden. Wählen Sie eine andere Textdateiliste oder mehrere Bilddateien</translation>
    </message>
    <message>
        <source>Start BatchProcessing</source>
        <translation>Stapelverarbeitung starten</translation>
    </message>
    <message>
        <source>FAILED: %1</source>
        <translation>FEHLGESCHLAGEN: %1</translation>
    </message>
    <message>
        <source>Opening image %1/%2...</source>
        <translation>Bild %1/%2 wird geöffnet...</translation>
    </message>
    <message>
        <source>Processing image %1/%2...</source>
        <translation>Bild %1/%2 wird verarbeitet...</translation>
    </message>
    <message>
        <source>Batch-Processing aborted by user</source>
        <translation>Stapelverarbeitung vom Benutzer abgebrochen</translation>
    </message>
    <message>
        <source>Batch-Processing successfully done</source>
        <translation>Stapelverarbeitung erfolgreich abgeschlossen</translation>
    </message>
    <message>
        <source>Batch-Processing done, not all images processed correctly</source>
        <translation>Stapelverarbeitung beendet, nicht alle Bilder fehlerfrei verarbeitet</translation>
    </message>
    <message>
        <source>Enhanced images are not saved!</source>
        <translation>Verbesserte Bilder werden nicht gespeichert!</translation>
    </message>
    <message>
        <source>Stop RER</source>
        <translation>RAK beenden</translation>
    </message>
    <message>
        <source>Start RER</source>
        <translation>RAK starten</translation>
    </message>
    <message>
        <source>Show Enhanced</source>
        <translation>Verbessertes zeigen</translation>
    </message>
    <message>
        <source>Show Original</source>
        <translation>Original zeigen</translation>
    </message>
    <message>
        <source>Manual Correction</source>
        <translation>Manuelle Korrektur</translation>
    </message>
    <message>
        <source>ZIRIDA Viewer</source>
        <translation>ZIRIDA Viewer</translation>
    </message>
    <message>
        <source>To use this display mode, please activate face detection 
</source>
        <translation>Um diesen Anzeigemodus zu verwenden, aktivieren Sie bitte die Gesichtserkennung 
</translation>
    </message>
    <message>
        <source>in the enhancement parameter settings.</source>
        <translation>in den Einstellungen der Verbesserungsparameter.</translation>
    </message>
    <message>
        <source>To use this display mode, please activate redeye detection 
</source>
        <translation>Um diesen Anzeigemodus zu verwenden, aktivieren Sie bitte die Rote-Augen-Erkennung 
</translation>
    </message>
    <message>
        <source>Difference to original can only be displayed, </source>
        <translation>Die Differenz zum Original kann nur angezeigt werden, </translation>
    </message>
    <message>
        <source>Curtain display modes can only be displayed, </source>
        <translation>Vorhang-Anzeigemodi können nur angezeigt werden, </translation>
    </message>
    <message>
        <source>if enhanced image 
has not been resized or cropped.
</source>
        <translation>wenn das verbesserte Bild 
nicht skaliert oder zugeschnitten wurde.
</translation>
    </message>
    <message>
        <source>To use this display mode, switch off resize mode.</source>
        <translation>Um diesen Anzeigemodus zu verwenden, schalten Sie das Skalieren aus.</translation>
    </message>
    <message>
        <source>if image is displayed in Fit-Mode.
</source>
        <translation>wenn das Bild im Einpassen-Modus angezeigt wird.
</translation>
    </message>
    <message>
        <source>To use this display mode, switch to Fit-Mode.</source>
        <translation>Um diesen Anzeigemodus zu verwenden, wechseln Sie in den Einpassen-Modus.</translation>
    </message>
    <message>
        <source>RGB data shown with Alpha channel</source>
        <translation>RGB-Daten mit Alphakanal angezeigt</translation>
    </message>
    <message>
        <source>RGB data shown without Alpha channel</source>
        <translation>RGB-Daten ohne Alphakanal angezeigt</translation>
    </message>
    <message>
        <source>Only Alpha channel shown</source>
        <translation>Nur Alphakanal angezeigt</translation>
    </message>
    <message>
        <source>Original Image</source>
        <translation>Originalbild</translation>
    </message>
    <message>
        <source>Enhanced Image on left side</source>
        <translation>Verbessertes Bild auf der linken Seite</translation>
    </message>
    <message>
        <source>Enhanced Image in top part</source>
        <translation>Verbessertes Bild im oberen Teil</translation>
    </message>
    <message>
        <source>Enhanced Image in bottom left part</source>
        <translation>Verbessertes Bild im unteren linken Teil</translation>
    </message>
    <message>
        <source>Diff.Enh - Orig.Image</source>
        <translation>Diff. Verb. - Originalbild</translation>
    </message>
    <message>
        <source>Enhanced Image</source>
        <translation>Verbessertes Bild</translation>
    </message>
    <message>
        <source>Enhancing Image...</source>
        <translation>Bild wird verbessert...</translation>
    </message>
    <message>
        <source>Enhance Image</source>
        <translation>Bild verbessern</translation>
    </message>
    <message>
        <source>Select and open an image</source>
        <translation>Ein Bild auswählen und öffnen</translation>
    </message>
    <message>
        <source>Save modifications in image</source>
        <translation>Änderungen im Bild speichern</translation>
    </message>
    <message>
        <source>Exit program</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>Enter the single image processing mode</source>
        <translation>In den Modus Einzelbildverarbeitung wechseln</translation>
    </message>
    <message>
        <source>Enter the batch processing mode</source>
        <translation>In den Modus Stapelverarbeitung wechseln</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the original image info and enhancement info</source>
        <translation>Info zum Originalbild und zur Verbesserung ein-/ausblenden</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the image thumbnails</source>
        <translation>Miniaturansichten ein-/ausblenden</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the left tab</source>
        <translation>Linkes Register ein-/ausblenden</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the right tab</source>
        <translation>Rechtes Register ein-/ausblenden</translation>
    </message>
    <message>
        <source>Open dialog for defining the configuration data of the ZIRIDA Viewer</source>
        <translation>Dialog zum Festlegen der Konfigurationsdaten des ZIRIDA Viewers öffnen</translation>
    </message>
    <message>
        <source>Change to the English language</source>
        <translation>Zur englischen Sprache wechseln</translation>
    </message>
    <message>
        <source>Change to the German language</source>
        <translation>Zur deutschen Sprache wechseln</translation>
    </message>
    <message>
        <source>Change to the French language</source>
        <translation>Zur französischen Sprache wechseln</translation>
    </message>
    <message>
        <source>Change to the Spanish language</source>
        <translation>Zur spanischen Sprache wechseln</translation>
    </message>
    <message>
        <source>Load image</source>
        <translation>Bild laden</translation>
    </message>
    <message>
        <source>Load previous image in directory</source>
        <translation>Vorheriges Bild im Verzeichnis laden</translation>
    </message>
    <message>
        <source>Arrow left</source>
        <translation>Pfeil links</translation>
    </message>
    <message>
        <source>Load next image in directory</source>
        <translation>Nächstes Bild im Verzeichnis laden</translation>
    </message>
    <message>
        <source>Arrow right</source>
        <translation>Pfeil rechts</translation>
    </message>
    <message>
        <source>Enhance loaded image</source>
        <translation>Geladenes Bild verbessern</translation>
    </message>
    <message>
        <source>Open mode for removing red-eyes interactively.
Rest of enhancement will be done according to 
current enhancement parameter settings.</source>
        <translation>Modus zum interaktiven Entfernen roter Augen öffnen.
Die übrige Verbesserung erfolgt gemäß den 
aktuellen Einstellungen der Verbesserungsparameter.</translation>
    </message>
    <message>
        <source>Save enhanced image depending on the global settings</source>
        <translation>Verbessertes Bild gemäß den globalen Einstellungen speichern</translation>
    </message>
    <message>
        <source>Toggle between original image and enhanced images</source>
        <translation>Zwischen Originalbild und verbesserten Bildern umschalten</translation>
    </message>
    <message>
        <source>Display previous enhanced version of image</source>
        <translation>Vorherige verbesserte Version des Bildes anzeigen</translation>
    </message>
    <message>
        <source>Display next enhanced version of image</source>
        <translation>Nächste verbesserte Version des Bildes anzeigen</translation>
    </message>
    <message>
        <source>Displays visibility mode of alpha channel (change mode in Image Navigator)</source>
        <translation>Zeigt den Sichtbarkeitsmodus des Alphakanals (Modus im Bildnavigator ändern)</translation>
    </message>
    <message>
        <source>Opening Image...</source>
        <translation>Bild wird geöffnet...</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Bild öffnen</translation>
    </message>
    <message>
        <source>Error opening image
%1</source>
        <translation>Fehler beim Öffnen des Bildes
%1</translation>
    </message>
    <message>
        <source>File name too long: %1</source>
        <translation>Dateiname zu lang: %1</translation>
    </message>
    <message>
        <source>Image already enhanced by ZIRIDA, it will not be enhanced.</source>
        <translation>Bild bereits von ZIRIDA verbessert, es wird nicht verbessert.</translation>
    </message>
    <message>
        <source>This image appears to have been already enhanced by ZIRIDA!
Do you really want to allow enhancing the image a second time?

Click YES if you are sure you need to enhance the image
a second time (generally not recommended).
If NO is clicked (recommended), enhancing the image will
not be possible and generate an error message.</source>
        <translation>Dieses Bild scheint bereits von ZIRIDA verbessert worden zu sein!
Wollen Sie wirklich erlauben, das Bild ein zweites Mal zu verbessern?

Klicken Sie auf JA, wenn Sie sicher sind, dass das Bild
ein zweites Mal verbessert werden muss (im Allgemeinen nicht empfohlen).
Wenn NEIN angeklickt wird (empfohlen), ist das Verbessern des Bildes
nicht möglich und erzeugt eine Fehlermeldung.</translation>
    </message>
    <message>
        <source>When a new image is opened, do you want to keep the non-zero manual correction settings for R, G, B, brightness, contrast and saturation</source>
        <translation>Wollen Sie beim Öffnen eines neuen Bildes die von null verschiedenen manuellen Korrekturwerte für R, G, B, Helligkeit, Kontrast und Sättigung behalten</translation>
    </message>
    <message>
        <source>currently</source>
        <translation>derzeit</translation>
    </message>
    <message>
        <source>Select &apos;No&apos; (default) to reset them to 0, &apos;Yes&apos; to keep the
current manual correction settings.</source>
        <translation>Wählen Sie &apos;Nein&apos; (Standard), um sie auf 0 zurückzusetzen, &apos;Ja&apos;, um die
aktuellen manuellen Korrekturwerte zu behalten.</translation>
    </message>
    <message>
        <source>Non-zero manual correction settings for R,G,B, brightness,
contrast and saturation will be preserved (not reset to 0)
when new images are opened.</source>
        <translation>Von null verschiedene manuelle Korrekturwerte für R, G, B, Helligkeit,
Kontrast und Sättigung bleiben beim Öffnen neuer Bilder
erhalten (nicht auf 0 zurückgesetzt).</translation>
    </message>
    <message>
        <source>Manual correction settings for R,G,B, brightness,
contrast and saturation will be reset to 0
when new images are opened.</source>
        <translation>Manuelle Korrekturwerte für R, G, B, Helligkeit,
Kontrast und Sättigung werden beim Öffnen neuer Bilder
auf 0 zurückgesetzt.</translation>
    </message>
    <message>
        <source>Size: %1x%2 Pixel, %3 MPixel</source>
        <translation>Größe: %1x%2 Pixel, %3 MPixel</translation>
    </message>
    <message>
        <source>%1x%2 Pixel, %3 MPixel</source>
        <translation>%1x%2 Pixel, %3 MPixel</translation>
    </message>
    <message>
        <source>
Alpha Channel available</source>
        <translation>
Alphakanal vorhanden</translation>
    </message>
    <message>
        <source>No Image metadata available</source>
        <translation>Keine Bildmetadaten vorhanden</translation>
    </message>
    <message>
        <source>Available image metadata: </source>
        <translation>Vorhandene Bildmetadaten: </translation>
    </message>
    <message>
        <source>%1x%2</source>
        <translation>%1x%2</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>Size: %1 Pixel</source>
        <translation>Größe: %1 Pixel</translation>
    </message>
    <message>
        <source>%1 Px</source>
        <translation>%1 Px</translation>
    </message>
    <message>
        <source>Not supported image format, image cannot be opened</source>
        <translation>Nicht unterstütztes Bildformat, das Bild kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Interactive Red Eye Reduction</source>
        <translation>Interaktive Rote-Augen-Korrektur</translation>
    </message>
    <message>
        <source>Starting Interactive RedEye reduction mode...</source>
        <translation>Modus der interaktiven Rote-Augen-Korrektur wird gestartet...</translation>
    </message>
    <message>
        <source>RedEye detection</source>
        <translation>Rote-Augen-Erkennung</translation>
    </message>
    <message>
        <source>Exif flash tag (%1) indicates that flash did NOT fire! Force RE analysis anyway?</source>
        <translation>Das Exif-Blitz-Tag (%1) zeigt an, dass der Blitz NICHT ausgelöst hat! Rote-Augen-Analyse trotzdem erzwingen?</translation>
    </message>
    <message>
        <source>Redeye analysis aborted on this image.</source>
        <translation>Rote-Augen-Analyse für dieses Bild abgebrochen.</translation>
    </message>
    <message>
        <source>Select rectangle or point for redeye correction
(Undo with right-click on image frame.)</source>
        <translation>Rechteck oder Punkt für die Rote-Augen-Korrektur wählen
(Rückgängig mit Rechtsklick auf den Bildrahmen.)</translation>
    </message>
    <message>
        <source>RedEye Reduction mode</source>
        <translation>Modus Rote-Augen-Korrektur</translation>
    </message>
    <message>
        <source>Starting RedEye Reduction mode FAILED</source>
        <translation>Start des Modus Rote-Augen-Korrektur FEHLGESCHLAGEN</translation>
    </message>
    <message>
        <source>RedEye Reduction mode left</source>
        <translation>Modus Rote-Augen-Korrektur verlassen</translation>
    </message>
    <message>
        <source>Jpg files</source>
        <translation>JPG-Dateien</translation>
    </message>
    <message>
        <source>Tif files</source>
        <translation>TIF-Dateien</translation>
    </message>
    <message>
        <source>Bmp files</source>
        <translation>BMP-Dateien</translation>
    </message>
    <message>
        <source>Png files</source>
        <translation>PNG-Dateien</translation>
    </message>
    <message>
        <source>Image files</source>
        <translation>Bilddateien</translation>
    </message>
    <message>
        <source>Image text files</source>
        <translation>Bildtextdateien</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>File already exists, it will not be overwritten.</source>
        <translation>Die Datei existiert bereits, sie wird nicht überschrieben.</translation>
    </message>
    <message>
        <source>Image will not be saved, as chosen filename 
%1
 is identical to original filename.
 Change default extension or select different destination path.</source>
        <translation>Das Bild wird nicht gespeichert, da der gewählte Dateiname 
%1
 mit dem Namen des Originals übereinstimmt.
 Ändern Sie die Standardendung oder wählen Sie einen anderen Zielpfad.</translation>
    </message>
    <message>
        <source>Image will not be saved, as chosen filename
%1
leads to the open image
%2
and would replace it.
Change default extension or select different destination path.</source>
        <translation>Das Bild wird nicht gespeichert, da der gewählte Dateiname
%1
zum geöffneten Bild
%2
führt und es ersetzen würde.
Ändern Sie die Standardendung oder wählen Sie einen anderen Zielpfad.</translation>
    </message>
    <message>
        <source>Top value cannot be greater than bottom value
</source>
        <translation>Der obere Wert darf nicht größer als der untere Wert sein
</translation>
    </message>
    <message>
        <source>Left value cannot be greater than right value
</source>
        <translation>Der linke Wert darf nicht größer als der rechte Wert sein
</translation>
    </message>
    <message>
        <source>Maximum value for Bottom is %1 (height - 1)
</source>
        <translation>Höchstwert für Unten ist %1 (Höhe - 1)
</translation>
    </message>
    <message>
        <source>Maximum value for Top is %1 (height - 1)
</source>
        <translation>Höchstwert für Oben ist %1 (Höhe - 1)
</translation>
    </message>
    <message>
        <source>Maximum value for Right is %1 (width - 1)
</source>
        <translation>Höchstwert für Rechts ist %1 (Breite - 1)
</translation>
    </message>
    <message>
        <source>Maximum value for Left is %1 (width - 1)
</source>
        <translation>Höchstwert für Links ist %1 (Breite - 1)
</translation>
    </message>
    <message>
        <source>Checking Resize parameter</source>
        <translation>Skalierungsparameter werden geprüft</translation>
    </message>
    <message>
        <source>Do you want to save the non-zero manual correction values</source>
        <translation>Wollen Sie die von null verschiedenen manuellen Korrekturwerte</translation>
    </message>
    <message>
        <source>as global R,G,B, brightness, contrast and saturation values</source>
        <translation>als globale Werte für R, G, B, Helligkeit, Kontrast und Sättigung</translation>
    </message>
    <message>
        <source>in the ini-file</source>
        <translation>in der INI-Datei speichern</translation>
    </message>
    <message>
        <source>Click No for 0 default values.</source>
        <translation>Klicken Sie auf Nein für die Standardwerte 0.</translation>
    </message>
    <message>
        <source>By default, non-zero manual correction settings for R,G,B, brightness, contrast and saturation will NOT be stored in parameter ini files.</source>
        <translation>Standardmäßig werden von null verschiedene manuelle Korrekturwerte für R, G, B, Helligkeit, Kontrast und Sättigung NICHT in Parameter-INI-Dateien gespeichert.</translation>
    </message>
    <message>
        <source>However, non-zero manual corrections can be saved as global parameters if specifically requested when saving ini files.</source>
        <translation>Auf ausdrücklichen Wunsch können sie jedoch beim Speichern von INI-Dateien als globale Parameter gespeichert werden.</translation>
    </message>
    <message>
        <source>The facial landmark network could not be loaded: faces were found, but not their eyes, so red eyes are not corrected.</source>
        <translation>Das Netz für Gesichtsmerkmale konnte nicht geladen werden: Gesichter wurden gefunden, ihre Augen aber nicht, daher werden rote Augen nicht korrigiert.</translation>
    </message>
    <message>
        <source>The network&apos;s model files belong in the program&apos;s data folder; the environment variable ZIRIDA_DATA_DIR can name another folder.</source>
        <translation>Die Modelldateien des Netzes gehören in den Datenordner des Programms; die Umgebungsvariable ZIRIDA_DATA_DIR kann einen anderen Ordner angeben.</translation>
    </message>
    <message>
        <source>Saving Image...</source>
        <translation>Bild wird gespeichert...</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>Hide the image / enhancement info</source>
        <translation>Bild-/Verbesserungsinfo ausblenden</translation>
    </message>
    <message>
        <source>Show the image / enhancement info</source>
        <translation>Bild-/Verbesserungsinfo einblenden</translation>
    </message>
    <message>
        <source>Hide the image thumbnails</source>
        <translation>Miniaturansichten ausblenden</translation>
    </message>
    <message>
        <source>Show the image thumbnails</source>
        <translation>Miniaturansichten einblenden</translation>
    </message>
    <message>
        <source>Hide the left tab (enhancement parameters, ...)</source>
        <translation>Linkes Register ausblenden (Verbesserungsparameter, ...)</translation>
    </message>
    <message>
        <source>Show the left tab (enhancement parameters, ...)</source>
        <translation>Linkes Register einblenden (Verbesserungsparameter, ...)</translation>
    </message>
    <message>
        <source>Hide the right tab (...)</source>
        <translation>Rechtes Register ausblenden (...)</translation>
    </message>
    <message>
        <source>Show the right tab (...)</source>
        <translation>Rechtes Register einblenden (...)</translation>
    </message>
    <message>
        <source>This name is %1 bytes long; the file system takes names of at most %2 bytes.</source>
        <translation>Dieser Name ist %1 Byte lang; das Dateisystem nimmt Namen von höchstens %2 Byte.</translation>
    </message>
    <message>
        <source>With the extension %1 that saving adds, this name is %2 bytes long; the file system takes names of at most %3 bytes.</source>
        <translation>Mit der Endung %1, die das Speichern anhängt, ist dieser Name %2 Byte lang; das Dateisystem nimmt Namen von höchstens %3 Byte.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Soll die Datei ersetzt werden?</translation>
    </message>
    <message>
        <source>An earlier save to %1 was cut off before it finished; the file it had taken from under that name is back:</source>
        <translation>Ein früheres Speichern unter %1 wurde abgebrochen, bevor es fertig war; die Datei, die es unter diesem Namen weggenommen hatte, ist wieder da:</translation>
    </message>
    <message>
        <source>An earlier save into %1 was cut off before it finished; what it had taken from under a name there is back:</source>
        <translation>Ein früheres Speichern in %1 wurde abgebrochen, bevor es fertig war; was es dort unter einem Namen weggenommen hatte, ist wieder da:</translation>
    </message>
    <message>
        <source>%1: put back under its name</source>
        <translation>%1: wieder unter ihrem Namen abgelegt</translation>
    </message>
    <message>
        <source>%1: kept beside %2, which holds another file</source>
        <translation>%1: neben %2 aufbewahrt, da dort eine andere Datei liegt</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2</source>
        <translation>%1: bleibt verborgen, nicht wieder unter %2 abgelegt</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2 (the volume is read-only)</source>
        <translation>%1: bleibt verborgen, nicht wieder unter %2 abgelegt (der Datenträger ist schreibgeschützt)</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2 (its note cannot be read)</source>
        <translation>%1: bleibt verborgen, nicht wieder unter %2 abgelegt (ihre Notiz ist nicht lesbar)</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2 (the folder cannot be locked for settling: %3)</source>
        <translation>%1: bleibt verborgen, nicht wieder unter %2 abgelegt (der Ordner lässt sich für das Aufräumen nicht sperren: %3)</translation>
    </message>
    <message>
        <source>An earlier save to %1 was cut off before it finished; not all it had taken from under that name is back:</source>
        <translation>Ein früheres Speichern unter %1 wurde abgebrochen, bevor es fertig war; nicht alles, was es unter diesem Namen weggenommen hatte, ist wieder da:</translation>
    </message>
    <message>
        <source>An earlier save into %1 was cut off before it finished; not all it had taken from under a name there is back:</source>
        <translation>Ein früheres Speichern in %1 wurde abgebrochen, bevor es fertig war; nicht alles, was es dort unter einem Namen weggenommen hatte, ist wieder da:</translation>
    </message>
</context>
<context>
    <name>ZiridaViewerClass</name>
    <message>
        <source>ZiridaViewer</source>
        <translation>ZiridaViewer</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Original Image Info</source>
        <translation>Info Originalbild</translation>
    </message>
    <message>
        <source>Enhancement Info</source>
        <translation>Verbesserungsinfo</translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation>Stapelverarbeitung</translation>
    </message>
    <message>
        <source>&amp;Batch Processing</source>
        <translation>&amp;Stapelverarbeitung</translation>
    </message>
    <message>
        <source>Select Images...</source>
        <translation>Bilder auswählen...</translation>
    </message>
    <message>
        <source>Open Images</source>
        <translation>Bilder öffnen</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>0/0</source>
        <translation>0/0</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>Enhancement Operations</source>
        <translation>Verbesserungsvorgänge</translation>
    </message>
    <message>
        <source>Enhance</source>
        <translation>Verbessern</translation>
    </message>
    <message>
        <source>Start RER</source>
        <translation>RAK starten</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Display Enhanced Versions</source>
        <translation>Verbesserte Versionen anzeigen</translation>
    </message>
    <message>
        <source>Show original</source>
        <translation>Original zeigen</translation>
    </message>
    <message>
        <source>2/5</source>
        <translation>2/5</translation>
    </message>
    <message>
        <source>Exit Sorvane</source>
        <translation>Sorvane beenden</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Modes</source>
        <translation>&amp;Modi</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Configuration</source>
        <translation>&amp;Konfiguration</translation>
    </message>
    <message>
        <source>Change &amp;Language</source>
        <translation>&amp;Sprache ändern</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Open Image...</source>
        <translation>Bild ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Enhance Image</source>
        <translation>Bild &amp;verbessern</translation>
    </message>
    <message>
        <source>&amp;Save Image...</source>
        <translation>Bild &amp;speichern...</translation>
    </message>
    <message>
        <source>&amp;Load Enhancement Parameter Set...</source>
        <translation>Verbesserungsparametersatz &amp;laden...</translation>
    </message>
    <message>
        <source>Save Enhancement &amp;Parameter Set...</source>
        <translation>Verbesserungsparametersatz s&amp;peichern...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Single Image Processing</source>
        <translation>&amp;Einzelbildverarbeitung</translation>
    </message>
    <message>
        <source>&amp;Left Tab</source>
        <translation>&amp;Linkes Register</translation>
    </message>
    <message>
        <source>&amp;Right Tab</source>
        <translation>&amp;Rechtes Register</translation>
    </message>
    <message>
        <source>&amp;Top Tab</source>
        <translation>&amp;Oberes Register</translation>
    </message>
    <message>
        <source>&amp;Bottom Tab</source>
        <translation>&amp;Unteres Register</translation>
    </message>
    <message>
        <source>&amp;English</source>
        <translation>&amp;English</translation>
    </message>
    <message>
        <source>&amp;German</source>
        <translation>&amp;Deutsch</translation>
    </message>
    <message>
        <source>&amp;French</source>
        <translation>&amp;Français</translation>
    </message>
    <message>
        <source>&amp;Spanish</source>
        <translation>E&amp;spañol</translation>
    </message>
    <message>
        <source>&amp;Settings...</source>
        <comment>Settings</comment>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <comment>About</comment>
        <translation>&amp;Info...</translation>
    </message>
    <message>
        <source>Open &amp;Homepage...</source>
        <translation>&amp;Homepage öffnen...</translation>
    </message>
    <message>
        <source>Send Support &amp;email...</source>
        <translation>Support-&amp;E-Mail senden...</translation>
    </message>
</context>
</TS>
