<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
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
        <translation>Résultat du traitement par lots</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Résumé</translation>
    </message>
    <message>
        <source>Save directory:</source>
        <translation>Dossier d&apos;enregistrement :</translation>
    </message>
    <message>
        <source>Images to be enhanced:</source>
        <translation>Images à améliorer :</translation>
    </message>
    <message>
        <source>Enhanced Images:</source>
        <translation>Images améliorées :</translation>
    </message>
    <message>
        <source>Failed Images:</source>
        <translation>Images en échec :</translation>
    </message>
</context>
<context>
    <name>CDlgOptions</name>
    <message>
        <source>ZIRIDA Viewer Configuration</source>
        <translation>Configuration du ZIRIDA Viewer</translation>
    </message>
    <message>
        <source>Select one of these available configuration categories.</source>
        <translation>Sélectionnez l&apos;une des catégories de configuration disponibles.</translation>
    </message>
    <message>
        <source>Define the background color for the ZIRIDA Viewer.</source>
        <translation>Définir la couleur d&apos;arrière-plan du ZIRIDA Viewer.</translation>
    </message>
    <message>
        <source>Display the original image info within a separate field on top of the viewer.</source>
        <translation>Afficher les informations de l&apos;image originale dans un champ séparé en haut de la visionneuse.</translation>
    </message>
    <message>
        <source>Display the enhanced image info within a separate field on top of the viewer.</source>
        <translation>Afficher les informations de l&apos;image améliorée dans un champ séparé en haut de la visionneuse.</translation>
    </message>
    <message>
        <source>Display the image size and the zoom factor underneath the image.</source>
        <translation>Afficher la taille de l&apos;image et le facteur de zoom sous l&apos;image.</translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the top elements.</source>
        <translation>Afficher la commande permettant d&apos;afficher/masquer les éléments du haut.</translation>
    </message>
    <message>
        <source>List of the elements to be shown in the left tab.</source>
        <translation>Liste des éléments à afficher dans l&apos;onglet de gauche.</translation>
    </message>
    <message>
        <source>List of the elements to be shown in the right tab.</source>
        <translation>Liste des éléments à afficher dans l&apos;onglet de droite.</translation>
    </message>
    <message>
        <source>List of all the available elements, not yet assigned to a tab.</source>
        <translation>Liste de tous les éléments disponibles, pas encore affectés à un onglet.</translation>
    </message>
    <message>
        <source>Move the selected element one position up within the list.</source>
        <translation>Déplacer l&apos;élément sélectionné d&apos;une position vers le haut dans la liste.</translation>
    </message>
    <message>
        <source>Move the selected element one position down within the list.</source>
        <translation>Déplacer l&apos;élément sélectionné d&apos;une position vers le bas dans la liste.</translation>
    </message>
    <message>
        <source>Remove the selected element from the tab.</source>
        <translation>Retirer l&apos;élément sélectionné de l&apos;onglet.</translation>
    </message>
    <message>
        <source>Add selected element to the left tab.</source>
        <translation>Ajouter l&apos;élément sélectionné à l&apos;onglet de gauche.</translation>
    </message>
    <message>
        <source>Add selected element to the right tab.</source>
        <translation>Ajouter l&apos;élément sélectionné à l&apos;onglet de droite.</translation>
    </message>
    <message>
        <source>Show the images of the selected directory as thumbnails at the bottom of the viewer.</source>
        <translation>Afficher les images du dossier sélectionné sous forme de vignettes en bas de la visionneuse.</translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the bottom elements.</source>
        <translation>Afficher la commande permettant d&apos;afficher/masquer les éléments du bas.</translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the right tab.</source>
        <translation>Afficher la commande permettant d&apos;afficher/masquer l&apos;onglet de droite.</translation>
    </message>
    <message>
        <source>Default values for the display settings.</source>
        <translation>Valeurs par défaut des paramètres d&apos;affichage.</translation>
    </message>
    <message>
        <source>Enable batch processing within the viewer.</source>
        <translation>Activer le traitement par lots dans la visionneuse.</translation>
    </message>
    <message>
        <source>Size of resized image will be original size, multiplied by fixed factor.
The value of the factor has to be set in the main window.</source>
        <translation>La taille de l&apos;image redimensionnée sera la taille originale multipliée par un facteur fixe.
La valeur du facteur se règle dans la fenêtre principale.</translation>
    </message>
    <message>
        <source>All resized images will have the same size of the smaller side.
The size in pixels has to be set in the main window.</source>
        <translation>Toutes les images redimensionnées auront la même taille du petit côté.
La taille en pixels se règle dans la fenêtre principale.</translation>
    </message>
    <message>
        <source>All resized images will have the same width.
The size in pixels has to be set in the main window.</source>
        <translation>Toutes les images redimensionnées auront la même largeur.
La taille en pixels se règle dans la fenêtre principale.</translation>
    </message>
    <message>
        <source>All resized images will have the same height.
The size in pixels has to be set in the main window.</source>
        <translation>Toutes les images redimensionnées auront la même hauteur.
La taille en pixels se règle dans la fenêtre principale.</translation>
    </message>
    <message>
        <source>Default values for the resize / cropping settings.</source>
        <translation>Valeurs par défaut des paramètres de redimensionnement / recadrage.</translation>
    </message>
    <message>
        <source>If checked, images will not be saved in same folder as the original 
input image, but in folder specified below.</source>
        <translation>Si coché, les images ne seront pas enregistrées dans le dossier de 
l&apos;image originale, mais dans le dossier indiqué ci-dessous.</translation>
    </message>
    <message>
        <source>Specifies extension added to original image filename when the 
image is saved.</source>
        <translation>Extension ajoutée au nom de fichier original lors de 
l&apos;enregistrement de l&apos;image.</translation>
    </message>
    <message>
        <source>Image compression quality if saved in jpeg format.
Maximum value 100 for highest quality and largest file size.</source>
        <translation>Qualité de compression de l&apos;image enregistrée au format JPEG.
Valeur maximale 100 pour la meilleure qualité et le plus gros fichier.</translation>
    </message>
    <message>
        <source>Default DPI resolution value (pixel per inch) used if no other information is available in image.</source>
        <translation>Résolution DPI par défaut (pixels par pouce) utilisée si l&apos;image ne fournit aucune autre information.</translation>
    </message>
    <message>
        <source>Save enhanced image in sRGB color space, without embedded ICC profile.</source>
        <translation>Enregistrer l&apos;image améliorée dans l&apos;espace colorimétrique sRGB, sans profil ICC incorporé.</translation>
    </message>
    <message>
        <source>Save enhanced image in same RGB color space as original 
input image. The corresponding ICC profile will be embedded.</source>
        <translation>Enregistrer l&apos;image améliorée dans le même espace RVB que 
l&apos;image originale. Le profil ICC correspondant sera incorporé.</translation>
    </message>
    <message>
        <source>Save all enhanced images in RGB color space corresponding to 
ICC output profile specified here.
The corresponding ICC profile will be embedded.</source>
        <translation>Enregistrer toutes les images améliorées dans l&apos;espace RVB du 
profil ICC de sortie indiqué ici.
Le profil ICC correspondant sera incorporé.</translation>
    </message>
    <message>
        <source>Default values for the save options.</source>
        <translation>Valeurs par défaut des options d&apos;enregistrement.</translation>
    </message>
    <message>
        <source>If checked, images enhanced in batch processing mode will be saved 
according to destination path and extension specified above.
If unchecked, batch processing mode displays images without saving them.</source>
        <translation>Si coché, les images améliorées en mode de traitement par lots seront enregistrées 
selon le chemin de destination et l&apos;extension indiqués ci-dessus.
Si décoché, le traitement par lots affiche les images sans les enregistrer.</translation>
    </message>
    <message>
        <source>Default values for the batch processing settings.</source>
        <translation>Valeurs par défaut des paramètres du traitement par lots.</translation>
    </message>
    <message>
        <source>If checked, an Excel-readable text file will be written to the program&apos;s run 
directory, with different analysis results (1 line per enhanced image).</source>
        <translation>Si coché, un fichier texte lisible par Excel sera écrit dans le dossier 
d&apos;exécution du programme, avec divers résultats d&apos;analyse (1 ligne par image améliorée).</translation>
    </message>
    <message>
        <source>Default values for the miscellaneous settings.</source>
        <translation>Valeurs par défaut des paramètres divers.</translation>
    </message>
    <message>
        <source>Manual correction step increment</source>
        <translation>Pas de la correction manuelle</translation>
    </message>
    <message>
        <source> for R,G,B,C,M,Y and brightness buttons</source>
        <translation> pour les boutons R, V, B, C, M, J et luminosité</translation>
    </message>
    <message>
        <source> for contrast button</source>
        <translation> pour le bouton de contraste</translation>
    </message>
    <message>
        <source> for saturation button</source>
        <translation> pour le bouton de saturation</translation>
    </message>
    <message>
        <source> for special correction Shadow button</source>
        <translation> pour le bouton de correction spéciale Ombres</translation>
    </message>
    <message>
        <source>Red color balance value of toned monochrome correction</source>
        <translation>Balance du rouge de la correction monochrome teintée</translation>
    </message>
    <message>
        <source>Green color balance value of toned monochrome correction</source>
        <translation>Balance du vert de la correction monochrome teintée</translation>
    </message>
    <message>
        <source>Blue color balance value of toned monochrome correction</source>
        <translation>Balance du bleu de la correction monochrome teintée</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Sombre</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <source>Resize / Cropping</source>
        <translation>Redimensionner / Recadrer</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Enregistrer l&apos;image</translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation>Traitement par lots</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Divers</translation>
    </message>
    <message>
        <source>Invalid save destination path.</source>
        <translation>Chemin d&apos;enregistrement non valide.</translation>
    </message>
    <message>
        <source>Invalid output profile.</source>
        <translation>Profil de sortie non valide.</translation>
    </message>
    <message>
        <source>Invalid jpg compression quality.</source>
        <translation>Qualité de compression JPG non valide.</translation>
    </message>
    <message>
        <source>Invalid jpg compression quality (select value from 1 to 100).</source>
        <translation>Qualité de compression JPG non valide (choisir une valeur de 1 à 100).</translation>
    </message>
    <message>
        <source>Invalid DPI resolution</source>
        <translation>Résolution DPI non valide</translation>
    </message>
    <message>
        <source>Invalid DPI resolution (negative value).</source>
        <translation>Résolution DPI non valide (valeur négative).</translation>
    </message>
    <message>
        <source>Invalid DPI resolution (too low value).</source>
        <translation>Résolution DPI non valide (valeur trop faible).</translation>
    </message>
    <message>
        <source>Invalid manual correction step</source>
        <translation>Pas de correction manuelle non valide</translation>
    </message>
    <message>
        <source> (select positive value smaller than 1.0)</source>
        <translation> (choisir une valeur positive inférieure à 1.0)</translation>
    </message>
    <message>
        <source>Invalid red color balance value of toned monochrome correction</source>
        <translation>Balance du rouge de la correction monochrome teintée non valide</translation>
    </message>
    <message>
        <source>Invalid green color balance value of toned monochrome correction</source>
        <translation>Balance du vert de la correction monochrome teintée non valide</translation>
    </message>
    <message>
        <source>Invalid blue color balance value of toned monochrome correction</source>
        <translation>Balance du bleu de la correction monochrome teintée non valide</translation>
    </message>
    <message>
        <source>Validate Input</source>
        <translation>Vérifier la saisie</translation>
    </message>
    <message>
        <source>Select Output Profile</source>
        <translation>Sélectionner le profil de sortie</translation>
    </message>
    <message>
        <source>Output Profile (*.icc *.icm)</source>
        <translation>Profil de sortie (*.icc *.icm)</translation>
    </message>
    <message>
        <source>Select Path for saving the enhanced images</source>
        <translation>Sélectionner le chemin d&apos;enregistrement des images améliorées</translation>
    </message>
</context>
<context>
    <name>CDlgOptionsClass</name>
    <message>
        <source>ZIRIDA Viewer Configuration</source>
        <translation>Configuration du ZIRIDA Viewer</translation>
    </message>
    <message>
        <source>DisplayOptions</source>
        <translation>Options d&apos;affichage</translation>
    </message>
    <message>
        <source>Background Style</source>
        <translation>Style d&apos;arrière-plan</translation>
    </message>
    <message>
        <source>Display in separate fields</source>
        <translation>Afficher dans des champs séparés</translation>
    </message>
    <message>
        <source>Original Image info</source>
        <translation>Infos image originale</translation>
    </message>
    <message>
        <source>Enhancement Results</source>
        <translation>Résultats de l&apos;amélioration</translation>
    </message>
    <message>
        <source>Enable Toggle View (Top)</source>
        <translation>Activer la bascule d&apos;affichage (haut)</translation>
    </message>
    <message>
        <source>Display Image Size and Zoom Info</source>
        <translation>Afficher la taille de l&apos;image et le zoom</translation>
    </message>
    <message>
        <source>Display in tabs</source>
        <translation>Afficher dans les onglets</translation>
    </message>
    <message>
        <source>Left Tab</source>
        <translation>Onglet de gauche</translation>
    </message>
    <message>
        <source>Available Items</source>
        <translation>Éléments disponibles</translation>
    </message>
    <message>
        <source>Right Tab</source>
        <translation>Onglet de droite</translation>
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
        <translation>Monter</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Enable Toggle View  (Right)</source>
        <translation>Activer la bascule d&apos;affichage (droite)</translation>
    </message>
    <message>
        <source>Display Images as Thumbnails</source>
        <translation>Afficher les images sous forme de vignettes</translation>
    </message>
    <message>
        <source>Display Image Thumbnails</source>
        <translation>Afficher les vignettes</translation>
    </message>
    <message>
        <source>Enable Toggle View (Bottom)</source>
        <translation>Activer la bascule d&apos;affichage (bas)</translation>
    </message>
    <message>
        <source>Display Setting Defaults</source>
        <translation>Valeurs par défaut de l&apos;affichage</translation>
    </message>
    <message>
        <source>Resize and Cropping Options</source>
        <translation>Options de redimensionnement et de recadrage</translation>
    </message>
    <message>
        <source>Resampling Factor Determination</source>
        <translation>Détermination du facteur de rééchantillonnage</translation>
    </message>
    <message>
        <source>Specify resampling factor</source>
        <translation>Indiquer le facteur de rééchantillonnage</translation>
    </message>
    <message>
        <source>Specify pixel size of small side</source>
        <translation>Indiquer la taille en pixels du petit côté</translation>
    </message>
    <message>
        <source>Specify pixel size of image width</source>
        <translation>Indiquer la largeur de l&apos;image en pixels</translation>
    </message>
    <message>
        <source>Specify pixel size of image height</source>
        <translation>Indiquer la hauteur de l&apos;image en pixels</translation>
    </message>
    <message>
        <source>Resize/Cropping Defaults</source>
        <translation>Valeurs par défaut redimensionnement/recadrage</translation>
    </message>
    <message>
        <source>Save Options</source>
        <translation>Options d&apos;enregistrement</translation>
    </message>
    <message>
        <source>different destination path</source>
        <translation>autre chemin de destination</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>Output color space</source>
        <translation>Espace colorimétrique de sortie</translation>
    </message>
    <message>
        <source>sRGB</source>
        <translation>sRGB</translation>
    </message>
    <message>
        <source>same as input profile embedded in original image (if any)</source>
        <translation>identique au profil d&apos;entrée incorporé dans l&apos;image originale (le cas échéant)</translation>
    </message>
    <message>
        <source>other, according to ICC output profile in path, specified below</source>
        <translation>autre, selon le profil ICC de sortie indiqué ci-dessous</translation>
    </message>
    <message>
        <source>Default extension</source>
        <translation>Extension par défaut</translation>
    </message>
    <message>
        <source>Jpeg compression quality</source>
        <translation>Qualité de compression JPEG</translation>
    </message>
    <message>
        <source>Save mode for DPI resolution value</source>
        <translation>Mode d&apos;enregistrement de la résolution DPI</translation>
    </message>
    <message>
        <source>Save always</source>
        <translation>Toujours enregistrer</translation>
    </message>
    <message>
        <source>Save only if DPI data available</source>
        <translation>Enregistrer seulement si des données DPI existent</translation>
    </message>
    <message>
        <source>Save default DPI to all images</source>
        <translation>Enregistrer la valeur DPI par défaut dans toutes les images</translation>
    </message>
    <message>
        <source>Do not save DPI information</source>
        <translation>Ne pas enregistrer d&apos;information DPI</translation>
    </message>
    <message>
        <source>Default DPI value</source>
        <translation>Valeur DPI par défaut</translation>
    </message>
    <message>
        <source>DPI handling when resampling</source>
        <translation>Traitement DPI lors du rééchantillonnage</translation>
    </message>
    <message>
        <source>Keep DPI resolution value</source>
        <translation>Conserver la résolution DPI</translation>
    </message>
    <message>
        <source>Keep image size in cm / inch</source>
        <translation>Conserver la taille de l&apos;image en cm / pouces</translation>
    </message>
    <message>
        <source>Save Options Defaults</source>
        <translation>Valeurs par défaut des options d&apos;enregistrement</translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation>Traitement par lots</translation>
    </message>
    <message>
        <source>Enable Batch Processing</source>
        <translation>Activer le traitement par lots</translation>
    </message>
    <message>
        <source>Save Images in Batch Processing mode</source>
        <translation>Enregistrer les images en mode de traitement par lots</translation>
    </message>
    <message>
        <source>Batch Processing Defaults</source>
        <translation>Valeurs par défaut du traitement par lots</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Divers</translation>
    </message>
    <message>
        <source>Write Excel-readable result files</source>
        <translation>Écrire des fichiers de résultats lisibles par Excel</translation>
    </message>
    <message>
        <source>Manual Correction Steps</source>
        <translation>Pas de correction manuelle</translation>
    </message>
    <message>
        <source>Color and brightness</source>
        <translation>Couleur et luminosité</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Shadow (brighten up dark areas)</source>
        <translation>Ombres (éclaircir les zones sombres)</translation>
    </message>
    <message>
        <source>Monochrome Tone (for Toned B&amp;&amp;W in Manual Special Corrections)</source>
        <translation>Ton monochrome (pour N&amp;&amp;B teinté dans les corrections spéciales manuelles)</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Miscellaneous Defaults</source>
        <translation>Valeurs par défaut diverses</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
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
        <translation>Erreur lors de la création de l&apos;objet d&apos;amélioration</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Le fichier n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Le fichier est vide.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Le fichier ne peut pas être lu.</translation>
    </message>
    <message>
        <source>The file is not an image, or its format is not supported.</source>
        <translation>Le fichier n&apos;est pas une image, ou son format n&apos;est pas pris en charge.</translation>
    </message>
    <message>
        <source>The file ends early: the image data is incomplete.</source>
        <translation>Le fichier se termine prématurément : les données de l&apos;image sont incomplètes.</translation>
    </message>
    <message>
        <source>The image is too large to open (%1 x %2 pixels).</source>
        <translation>L&apos;image est trop grande pour être ouverte (%1 x %2 pixels).</translation>
    </message>
    <message>
        <source>The image data is damaged.</source>
        <translation>Les données de l&apos;image sont endommagées.</translation>
    </message>
    <message>
        <source>The image cannot be opened.</source>
        <translation>L&apos;image ne peut pas être ouverte.</translation>
    </message>
    <message>
        <source>Error opening the image</source>
        <translation>Erreur lors de l&apos;ouverture de l&apos;image</translation>
    </message>
    <message>
        <source>no embedded ICC profile</source>
        <translation>aucun profil ICC incorporé</translation>
    </message>
    <message>
        <source>, CMYK data</source>
        <translation>, données CMJN</translation>
    </message>
    <message>
        <source>, gray data</source>
        <translation>, données en niveaux de gris</translation>
    </message>
    <message>
        <source>, Lab data</source>
        <translation>, données Lab</translation>
    </message>
    <message>
        <source>, RGB data</source>
        <translation>, données RVB</translation>
    </message>
    <message>
        <source>embedded ICC profile: %1</source>
        <translation>profil ICC incorporé : %1</translation>
    </message>
    <message>
        <source>Error applying ICC input profile</source>
        <translation>Erreur lors de l&apos;application du profil ICC d&apos;entrée</translation>
    </message>
    <message>
        <source>Error applying ICC profiles</source>
        <translation>Erreur lors de l&apos;application des profils ICC</translation>
    </message>
    <message>
        <source>Error loading enhancement parameters</source>
        <translation>Erreur lors du chargement des paramètres d&apos;amélioration</translation>
    </message>
    <message>
        <source>Error loading specified 
output ICC profile (%1).
Image will be saved without profile.</source>
        <translation>Erreur lors du chargement du profil 
ICC de sortie indiqué (%1).
L&apos;image sera enregistrée sans profil.</translation>
    </message>
    <message>
        <source>Error enhancing the image</source>
        <translation>Erreur lors de l&apos;amélioration de l&apos;image</translation>
    </message>
    <message>
        <source>Error during manual correction</source>
        <translation>Erreur pendant la correction manuelle</translation>
    </message>
    <message>
        <source>Global brightness/color corr.: %1 / %2, </source>
        <translation>Corr. globale luminosité/couleur : %1 / %2, </translation>
    </message>
    <message>
        <source>detected as monochrome, </source>
        <translation>détectée comme monochrome, </translation>
    </message>
    <message>
        <source>detected as artificial, </source>
        <translation>détectée comme artificielle, </translation>
    </message>
    <message>
        <source>Noise strength: %1, </source>
        <translation>Intensité du bruit : %1, </translation>
    </message>
    <message>
        <source>no noise red. applied, </source>
        <translation>pas de réduction du bruit, </translation>
    </message>
    <message>
        <source>skin tone adj: %1, </source>
        <translation>ajust. teint : %1, </translation>
    </message>
    <message>
        <source>no skin tone adj., </source>
        <translation>pas d&apos;ajust. du teint, </translation>
    </message>
    <message>
        <source>adapt. flash: %1, </source>
        <translation>flash adapt. : %1, </translation>
    </message>
    <message>
        <source>no adapt. flash, </source>
        <translation>pas de flash adapt., </translation>
    </message>
    <message>
        <source>%1 sec (%2 MPix./sec, %3 sec/MPix.input)</source>
        <translation>%1 s (%2 MPix./s, %3 s/MPix. en entrée)</translation>
    </message>
    <message>
        <source>Error getting process info</source>
        <translation>Erreur lors de la lecture des infos de traitement</translation>
    </message>
    <message>
        <source>%1 images processed in %2 sec (%3 MPixel/sec or %4 sec/MPixel input, </source>
        <translation>%1 images traitées en %2 s (%3 MPixel/s ou %4 s/MPixel en entrée, </translation>
    </message>
    <message>
        <source>%1 MPixel/sec or %2 sec/MPixel output)</source>
        <translation>%1 MPixel/s ou %2 s/MPixel en sortie)</translation>
    </message>
    <message>
        <source>You cannot use interactive Redeye correction, when you are resizing image</source>
        <translation>La correction interactive des yeux rouges est impossible pendant le redimensionnement de l&apos;image</translation>
    </message>
    <message>
        <source>Switch the resizing mode off before starting the interactive Redeye correction</source>
        <translation>Désactivez le redimensionnement avant de lancer la correction interactive des yeux rouges</translation>
    </message>
    <message>
        <source>Please use enhancement parameters with activated Redeye correction for interactive RER.</source>
        <translation>Veuillez utiliser des paramètres d&apos;amélioration avec la correction des yeux rouges activée pour la correction interactive.</translation>
    </message>
    <message>
        <source>Error starting interactive RER</source>
        <translation>Erreur au démarrage de la correction interactive des yeux rouges</translation>
    </message>
    <message>
        <source>Error doing interactive RER</source>
        <translation>Erreur pendant la correction interactive des yeux rouges</translation>
    </message>
    <message>
        <source>Error terminating interactive RER</source>
        <translation>Erreur à la fin de la correction interactive des yeux rouges</translation>
    </message>
    <message>
        <source>Error saving image</source>
        <translation>Erreur lors de l&apos;enregistrement de l&apos;image</translation>
    </message>
    <message>
        <source>The image cannot be written to %1.</source>
        <translation>L&apos;image ne peut pas être écrite dans %1.</translation>
    </message>
    <message>
        <source>The file system of %1 does not take the name %2: it refuses the characters %3 and control characters.</source>
        <translation>Le système de fichiers de %1 n&apos;accepte pas le nom %2 : il refuse les caractères %3 et les caractères de contrôle.</translation>
    </message>
    <message>
        <source>Error getting image directory info</source>
        <translation>Erreur lors de la lecture des informations du dossier</translation>
    </message>
    <message>
        <source>The files changed while %1 was checked; the newest save stays under it and the file it replaced is kept as %2.</source>
        <translation>Les fichiers ont changé pendant la vérification de %1 ; le dernier enregistrement reste sous ce nom et le fichier qu&apos;il a remplacé est conservé sous %2.</translation>
    </message>
    <message>
        <source>The files changed while %1 was checked; the file taken from under it is kept as %2.</source>
        <translation>Les fichiers ont changé pendant la vérification de %1 ; le fichier retiré sous ce nom est conservé sous %2.</translation>
    </message>
    <message>
        <source>Another file came under %1 while it was replaced; the file agreed to be replaced is kept as %2.</source>
        <translation>Un autre fichier est arrivé sous %1 pendant son remplacement ; le fichier dont le remplacement avait été accepté est conservé sous %2.</translation>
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
        <translation>Paramètres d&apos;amélioration</translation>
    </message>
    <message>
        <source>All the parameters for the image enhancement</source>
        <translation>Tous les paramètres de l&apos;amélioration d&apos;image</translation>
    </message>
    <message>
        <source>Image Navigator</source>
        <translation>Navigateur d&apos;image</translation>
    </message>
    <message>
        <source>Tools for zooming/moving within image</source>
        <translation>Outils pour zoomer/se déplacer dans l&apos;image</translation>
    </message>
    <message>
        <source>Resize / Crop</source>
        <translation>Redimensionner / Recadrer</translation>
    </message>
    <message>
        <source>Tools for resizing / cropping</source>
        <translation>Outils de redimensionnement / recadrage</translation>
    </message>
    <message>
        <source>Original Image Info</source>
        <translation>Infos image originale</translation>
    </message>
    <message>
        <source>Contains information of the original image</source>
        <translation>Contient les informations de l&apos;image originale</translation>
    </message>
    <message>
        <source>Enhancement Result</source>
        <translation>Résultat de l&apos;amélioration</translation>
    </message>
    <message>
        <source>Contains information for the enhanced images</source>
        <translation>Contient les informations des images améliorées</translation>
    </message>
    <message>
        <source>Process Info</source>
        <translation>Infos de traitement</translation>
    </message>
    <message>
        <source>Contains statistical info about processing times of the enhanced images</source>
        <translation>Contient des statistiques sur les durées de traitement des images améliorées</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>Mode d&apos;affichage</translation>
    </message>
    <message>
        <source>Different modes for comparing the enhanced image with the original image</source>
        <translation>Différents modes pour comparer l&apos;image améliorée à l&apos;image originale</translation>
    </message>
    <message>
        <source>Manual Corrections</source>
        <translation>Corrections manuelles</translation>
    </message>
    <message>
        <source>Tools for manual corrections of an image</source>
        <translation>Outils de correction manuelle d&apos;une image</translation>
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
        <translation>Rideau GD</translation>
    </message>
    <message>
        <source>Curtain TB</source>
        <translation>Rideau HB</translation>
    </message>
    <message>
        <source>Curtain LT</source>
        <translation>Rideau GH</translation>
    </message>
    <message>
        <source>Show difference to original</source>
        <translation>Afficher la différence avec l&apos;original</translation>
    </message>
    <message>
        <source>Show faces</source>
        <translation>Afficher les visages</translation>
    </message>
    <message>
        <source>Show red eyes</source>
        <translation>Afficher les yeux rouges</translation>
    </message>
    <message>
        <source>Mode for comparing original image with enhanced images</source>
        <translation>Mode de comparaison de l&apos;image originale avec les images améliorées</translation>
    </message>
    <message>
        <source>Display range for mixed display of original and enhanced image</source>
        <translation>Zone d&apos;affichage mixte de l&apos;image originale et de l&apos;image améliorée</translation>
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
        <translation>Paramètres du mode d&apos;affichage</translation>
    </message>
</context>
<context>
    <name>CWidgetEnhancementParameters</name>
    <message>
        <source>Default Processing Sequence</source>
        <translation>Séquence de traitement par défaut</translation>
    </message>
    <message>
        <source>Resize after Enhance (=Default)</source>
        <translation>Redimensionner après amélioration (=défaut)</translation>
    </message>
    <message>
        <source>Resize before Enhance</source>
        <translation>Redimensionner avant amélioration</translation>
    </message>
    <message>
        <source>Redeye correction first</source>
        <translation>Correction des yeux rouges d&apos;abord</translation>
    </message>
    <message>
        <source>No Enhance</source>
        <translation>Pas d&apos;amélioration</translation>
    </message>
    <message>
        <source>Normal Enhance</source>
        <translation>Amélioration normale</translation>
    </message>
    <message>
        <source>No Enhance, No Man.Color Corr.</source>
        <translation>Pas d&apos;amélioration, pas de corr. manuelle des couleurs</translation>
    </message>
    <message>
        <source>Normal Enhance, No Man.Col.Corr.</source>
        <translation>Amélioration normale, pas de corr. man. des couleurs</translation>
    </message>
    <message>
        <source>No Redeye correction</source>
        <translation>Pas de correction des yeux rouges</translation>
    </message>
    <message>
        <source>Redeye corr., Safe Mode</source>
        <translation>Corr. yeux rouges, mode sûr</translation>
    </message>
    <message>
        <source>Redeye corr., Extended Mode</source>
        <translation>Corr. yeux rouges, mode étendu</translation>
    </message>
    <message>
        <source>No Noise Reduction</source>
        <translation>Pas de réduction du bruit</translation>
    </message>
    <message>
        <source>Noise Red., Dynamic Profiling</source>
        <translation>Réd. du bruit, profilage dynamique</translation>
    </message>
    <message>
        <source>Noise Red., No Profiling</source>
        <translation>Réd. du bruit, sans profilage</translation>
    </message>
    <message>
        <source>No Noise Addition</source>
        <translation>Pas d&apos;ajout de bruit</translation>
    </message>
    <message>
        <source>Noise Addition</source>
        <translation>Ajout de bruit</translation>
    </message>
    <message>
        <source>Parameter ini files (*.ini);;All Files (*.*)</source>
        <translation>Fichiers ini de paramètres (*.ini);;Tous les fichiers (*.*)</translation>
    </message>
    <message>
        <source>Enhancement Parameters</source>
        <translation>Paramètres d&apos;amélioration</translation>
    </message>
    <message>
        <source>Controls if the enhancement of brightness and colors is applied. </source>
        <translation>Indique si l&apos;amélioration de la luminosité et des couleurs est appliquée. </translation>
    </message>
    <message>
        <source>If checked, images that are detected as artificial (drawings, graphical art, etc) 
 are also enhanced. If unchecked, such images are not enhanced.</source>
        <translation>Si coché, les images détectées comme artificielles (dessins, art graphique, etc.) 
 sont aussi améliorées. Si décoché, ces images ne sont pas améliorées.</translation>
    </message>
    <message>
        <source>If checked, locally varying sharpening is applied, with strength 
controlled by Sharpening slider of Local Corrections.</source>
        <translation>Si coché, une accentuation variable localement est appliquée, son intensité 
étant réglée par le curseur Netteté des corrections locales.</translation>
    </message>
    <message>
        <source>Controls strength of exposure brightness correction. With a 
smaller value, underexposed images will remain darker.</source>
        <translation>Règle l&apos;intensité de la correction de luminosité de l&apos;exposition. Avec une 
valeur plus faible, les images sous-exposées restent plus sombres.</translation>
    </message>
    <message>
        <source>Controls strength of exposure color correction (removal of color casts).
A smaller value will lead to a more cautious removal of color casts.</source>
        <translation>Règle l&apos;intensité de la correction des couleurs de l&apos;exposition (suppression des dominantes).
Une valeur plus faible supprime les dominantes de couleur plus prudemment.</translation>
    </message>
    <message>
        <source>Controls the strength of local color correction.</source>
        <translation>Règle l&apos;intensité de la correction locale des couleurs.</translation>
    </message>
    <message>
        <source>Controls how strongly bright image areas (highlights) are darkened.
A smaller value leaves highlights brighter than a larger value.</source>
        <translation>Règle l&apos;assombrissement des zones claires (hautes lumières).
Une valeur plus faible laisse les hautes lumières plus claires qu&apos;une valeur plus forte.</translation>
    </message>
    <message>
        <source>Controls how strongly dark image areas (shadows) are brightened up.
A smaller value leaves shadows darker, a larger value brightens them up more.</source>
        <translation>Règle l&apos;éclaircissement des zones sombres (ombres).
Une valeur plus faible laisse les ombres plus sombres, une valeur plus forte les éclaircit davantage.</translation>
    </message>
    <message>
        <source>Controls the strength of local sharpening (mainly in vegetation areas).</source>
        <translation>Règle l&apos;intensité de l&apos;accentuation locale (surtout dans les zones de végétation).</translation>
    </message>
    <message>
        <source>Controls the strength of global sharpening, for instance to adapt output to a 
particular printing device. For adjustment, do not rely on monitor display.</source>
        <translation>Règle l&apos;intensité de l&apos;accentuation globale, par exemple pour adapter la sortie à une 
imprimante donnée. Pour le réglage, ne vous fiez pas à l&apos;affichage à l&apos;écran.</translation>
    </message>
    <message>
        <source>Controls the processing sequence, i.e. if resampling is done after or before rest of enhancement (not relevant if resampling is disabled). Default sequence: resampling after enhancement.</source>
        <translation>Règle la séquence de traitement, c.-à-d. si le rééchantillonnage a lieu après ou avant le reste de l&apos;amélioration (sans effet si le rééchantillonnage est désactivé). Séquence par défaut : rééchantillonnage après amélioration.</translation>
    </message>
    <message>
        <source>Controls if the Red-eye correction is applied or not. Use strength sliders to adjust 
red-eye detection and correction strength. A higher strength value leads to 
more detected and corrected red eyes, but also to more false positives.
Use Safe mode - the Extended Mode is only recommended to force stronger Red-eye 
correction on individual, not ideally corrected images.</source>
        <translation>Indique si la correction des yeux rouges est appliquée. Utilisez les curseurs d&apos;intensité pour régler 
la détection et l&apos;intensité de la correction. Une intensité plus élevée conduit à 
plus d&apos;yeux rouges détectés et corrigés, mais aussi à plus de fausses détections.
Utilisez le mode sûr - le mode étendu n&apos;est recommandé que pour forcer une correction 
plus forte sur des images isolées, mal corrigées.</translation>
    </message>
    <message>
        <source>Controls if noise reduction is applied on grainy images or not. Use the 
Dynamic Noise Profiling mode for automatic detection of noise strength. The Strength 
slider controls how strongly noise is removed for usual color images. The 
Monochrome strength slider controls noise reduction on images detected as monochrome.</source>
        <translation>Indique si la réduction du bruit est appliquée aux images granuleuses. Utilisez le 
mode de profilage dynamique du bruit pour détecter automatiquement son intensité. Le curseur 
Intensité règle la force de suppression du bruit sur les images couleur habituelles. Le 
curseur Intensité monochrome règle la réduction du bruit des images détectées comme monochromes.</translation>
    </message>
    <message>
        <source>Controls if noise addition is applied on images or not. The Strength 
slider controls how strongly luminance grain is applied.</source>
        <translation>Indique si du bruit est ajouté aux images. Le curseur 
Intensité règle la force du grain de luminance ajouté.</translation>
    </message>
    <message>
        <source>Controls the color hue of the average skin tone. Values larger than 0 will lead 
to a more yellow skin tone, values below 0 will shift the skin tones towards magenta. 
Correction strength is also controlled by Strength slider in this group and will 
be less visible for low strength values. Saturation, Brightness and Contrast of 
average skin tone can also be modified - only recommended for advanced users.</source>
        <translation>Règle la teinte du ton chair moyen. Des valeurs supérieures à 0 donnent 
un teint plus jaune, des valeurs inférieures à 0 déplacent les tons chair vers le magenta. 
L&apos;intensité de la correction dépend aussi du curseur Intensité de ce groupe et sera 
moins visible pour de faibles intensités. La saturation, la luminosité et le contraste du 
ton chair moyen peuvent aussi être modifiés - recommandé aux utilisateurs avancés uniquement.</translation>
    </message>
    <message>
        <source>Same function as skin correction group, but for sky color tones. Positive Hue 
values will shift sky color towards blue, negative values towards green.</source>
        <translation>Même fonction que le groupe de correction de la peau, mais pour les tons du ciel. Des valeurs 
de teinte positives déplacent la couleur du ciel vers le bleu, des valeurs négatives vers le vert.</translation>
    </message>
    <message>
        <source>Same function as skin correction group, but for vegetation color tones (foliage). 
Positive (negative) Hue values will shift vegetation color towards cyan (yellow).</source>
        <translation>Même fonction que le groupe de correction de la peau, mais pour les tons de la végétation (feuillage). 
Des valeurs de teinte positives (négatives) déplacent la couleur de la végétation vers le cyan (jaune).</translation>
    </message>
    <message>
        <source>Reset all enhancement parameters to default values.</source>
        <translation>Rétablir les valeurs par défaut de tous les paramètres d&apos;amélioration.</translation>
    </message>
    <message>
        <source>Read enhancement parameter set from text file.</source>
        <translation>Lire le jeu de paramètres d&apos;amélioration depuis un fichier texte.</translation>
    </message>
    <message>
        <source>Save current enhancement parameter set to text file.</source>
        <translation>Enregistrer le jeu de paramètres d&apos;amélioration actuel dans un fichier texte.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>You can select, if you want to reset 
- the enhancement values only or 
- also the global settings and resize settings.</source>
        <translation>Vous pouvez choisir de réinitialiser 
- uniquement les valeurs d&apos;amélioration ou 
- aussi les paramètres globaux et de redimensionnement.</translation>
    </message>
    <message>
        <source>Do you want to reset the enhancement values only?</source>
        <translation>Voulez-vous réinitialiser uniquement les valeurs d&apos;amélioration ?</translation>
    </message>
    <message>
        <source>Do you want to read the enhancement values only?</source>
        <translation>Voulez-vous lire uniquement les valeurs d&apos;amélioration ?</translation>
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
        <translation>Paramètres d&apos;amélioration</translation>
    </message>
    <message>
        <source>Enh. Art.Images</source>
        <translation>Amél. images artif.</translation>
    </message>
    <message>
        <source>Global Corrections</source>
        <translation>Corrections globales</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Luminosité</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Local Corrections</source>
        <translation>Corrections locales</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Hautes lumières</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>Ombres</translation>
    </message>
    <message>
        <source>Sharpening</source>
        <translation>Netteté</translation>
    </message>
    <message>
        <source>Face Corrections</source>
        <translation>Corrections des visages</translation>
    </message>
    <message>
        <source>Face Strength</source>
        <translation>Intensité visage</translation>
    </message>
    <message>
        <source>Skin tone</source>
        <translation>Teint</translation>
    </message>
    <message>
        <source>Add flash</source>
        <translation>Ajouter un flash</translation>
    </message>
    <message>
        <source>Glob. Sharp.</source>
        <translation>Netteté glob.</translation>
    </message>
    <message>
        <source>Redeye Correction</source>
        <translation>Correction des yeux rouges</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensité</translation>
    </message>
    <message>
        <source>Eye Strength</source>
        <translation>Intensité yeux</translation>
    </message>
    <message>
        <source>Noise Reduction</source>
        <translation>Réduction du bruit</translation>
    </message>
    <message>
        <source>Monochr.Str.</source>
        <translation>Int. monochr.</translation>
    </message>
    <message>
        <source>Local Sharpening</source>
        <translation>Accentuation locale</translation>
    </message>
    <message>
        <source>Local Skin Corrections</source>
        <translation>Corrections locales de la peau</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Teinte</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Local Sky Corrections</source>
        <translation>Corrections locales du ciel</translation>
    </message>
    <message>
        <source>Local Vegetation Corrections</source>
        <translation>Corrections locales de la végétation</translation>
    </message>
    <message>
        <source>Noise Addition</source>
        <translation>Ajout de bruit</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>Défauts</translation>
    </message>
    <message>
        <source>Load ...</source>
        <translation>Charger ...</translation>
    </message>
    <message>
        <source>Save ...</source>
        <translation>Enregistrer ...</translation>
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
        <translation>Résultats de l&apos;amélioration d&apos;image</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>text</source>
        <translation>texte</translation>
    </message>
</context>
<context>
    <name>CWidgetImageNavigator</name>
    <message>
        <source>Display the image in the real size (1 image pixel = 1 display pixel)</source>
        <translation>Afficher l&apos;image en taille réelle (1 pixel image = 1 pixel écran)</translation>
    </message>
    <message>
        <source>Fill the available display space with the image (part of the image might be cut)</source>
        <translation>Remplir l&apos;espace d&apos;affichage disponible avec l&apos;image (une partie de l&apos;image peut être coupée)</translation>
    </message>
    <message>
        <source>Fit the image into the available display space (nothing is cut)</source>
        <translation>Ajuster l&apos;image à l&apos;espace d&apos;affichage disponible (rien n&apos;est coupé)</translation>
    </message>
    <message>
        <source>Show/Edit the zooming state (100% = real size, 1 image pixel = 1 display pixel)</source>
        <translation>Afficher/modifier le niveau de zoom (100% = taille réelle, 1 pixel image = 1 pixel écran)</translation>
    </message>
    <message>
        <source>Switch display mode for images with alpha channel</source>
        <translation>Changer le mode d&apos;affichage des images avec canal alpha</translation>
    </message>
    <message>
        <source>Show the zooming state (100% = real size, 1 image pixel = 1 display pixel)</source>
        <translation>Afficher le niveau de zoom (100% = taille réelle, 1 pixel image = 1 pixel écran)</translation>
    </message>
    <message>
        <source>Display the size of the image in pixels</source>
        <translation>Afficher la taille de l&apos;image en pixels</translation>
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
        <translation>Navigateur d&apos;image</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Remplir</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajuster</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Alpha ch.disp.</source>
        <translation>Aff. canal alpha</translation>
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
        <translation>Raccourci clavier</translation>
    </message>
    <message>
        <source>Add Red</source>
        <translation>Ajouter du rouge</translation>
    </message>
    <message>
        <source>Add Green</source>
        <translation>Ajouter du vert</translation>
    </message>
    <message>
        <source>Add Blue</source>
        <translation>Ajouter du bleu</translation>
    </message>
    <message>
        <source>Add Cyan</source>
        <translation>Ajouter du cyan</translation>
    </message>
    <message>
        <source>Add Magenta</source>
        <translation>Ajouter du magenta</translation>
    </message>
    <message>
        <source>Add Yellow</source>
        <translation>Ajouter du jaune</translation>
    </message>
    <message>
        <source>Increase Brightness</source>
        <translation>Augmenter la luminosité</translation>
    </message>
    <message>
        <source>Arrow Up</source>
        <translation>Flèche haut</translation>
    </message>
    <message>
        <source>Reduce Brightness</source>
        <translation>Réduire la luminosité</translation>
    </message>
    <message>
        <source>Arrow Down</source>
        <translation>Flèche bas</translation>
    </message>
    <message>
        <source>Increase Contrast</source>
        <translation>Augmenter le contraste</translation>
    </message>
    <message>
        <source>Reduce Contrast</source>
        <translation>Réduire le contraste</translation>
    </message>
    <message>
        <source>Increase Saturation</source>
        <translation>Augmenter la saturation</translation>
    </message>
    <message>
        <source>Reduce Saturation</source>
        <translation>Réduire la saturation</translation>
    </message>
    <message>
        <source>Brighten up dark areas more</source>
        <translation>Éclaircir davantage les zones sombres</translation>
    </message>
    <message>
        <source>Brighten up dark areas less</source>
        <translation>Éclaircir moins les zones sombres</translation>
    </message>
    <message>
        <source>Toggle to convert image to neutral monochrome (black and white) or back to color. </source>
        <translation>Basculer pour convertir l&apos;image en monochrome neutre (noir et blanc) ou revenir à la couleur. </translation>
    </message>
    <message>
        <source>Toggle to convert image to toned (sepia-like) monochrome or back to color.</source>
        <translation>Basculer pour convertir l&apos;image en monochrome teinté (de type sépia) ou revenir à la couleur.</translation>
    </message>
    <message>
        <source>The applied monochrome tone can be modified in the Configuration-Settings menu.</source>
        <translation>Le ton monochrome appliqué peut être modifié dans le menu Configuration-Paramètres.</translation>
    </message>
    <message>
        <source>Reset the manual correction parameters to 0</source>
        <translation>Remettre à 0 les paramètres de correction manuelle</translation>
    </message>
    <message>
        <source>Undo (Ctrl + Z)</source>
        <translation>Annuler (Ctrl + Z)</translation>
    </message>
    <message>
        <source>Enhance the image with the current manual corrections</source>
        <translation>Améliorer l&apos;image avec les corrections manuelles actuelles</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Entrée</translation>
    </message>
    <message>
        <source>Original image without any corrections</source>
        <translation>Image originale sans aucune correction</translation>
    </message>
    <message>
        <source>Preview of image, enhanced and with applied manual corrections</source>
        <translation>Aperçu de l&apos;image, améliorée et avec les corrections manuelles appliquées</translation>
    </message>
    <message>
        <source>Special Corrections</source>
        <translation>Corrections spéciales</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>BW</source>
        <translation>N&amp;&amp;B</translation>
    </message>
    <message>
        <source>Sep.</source>
        <translation>Sép.</translation>
    </message>
    <message>
        <source>Manual Correction</source>
        <translation>Correction manuelle</translation>
    </message>
    <message>
        <source>This image has not been enhanced without manual correction.
This first time the image will be enhanced without manual correction.</source>
        <translation>Cette image n&apos;a pas encore été améliorée sans correction manuelle.
Cette première fois, l&apos;image sera améliorée sans correction manuelle.</translation>
    </message>
    <message>
        <source>Manual correction limit (stronger manual corrections are not possible)</source>
        <translation>Limite de correction manuelle (des corrections manuelles plus fortes sont impossibles)</translation>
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
        <translation>Corrections manuelles</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>G</source>
        <translation>V</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Br+</source>
        <translation>Lum+</translation>
    </message>
    <message>
        <source>Contr+</source>
        <translation>Contr+</translation>
    </message>
    <message>
        <source>Sat+</source>
        <translation>Sat+</translation>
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
        <translation>J</translation>
    </message>
    <message>
        <source>Br-</source>
        <translation>Lum-</translation>
    </message>
    <message>
        <source>Contr-</source>
        <translation>Contr-</translation>
    </message>
    <message>
        <source>Sat-</source>
        <translation>Sat-</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Enhance</source>
        <translation>Améliorer</translation>
    </message>
    <message>
        <source>R:00, B:00, G:00...</source>
        <translation>R:00, B:00, V:00...</translation>
    </message>
    <message>
        <source>Special Corrections</source>
        <translation>Corrections spéciales</translation>
    </message>
    <message>
        <source>Shad+</source>
        <translation>Omb+</translation>
    </message>
    <message>
        <source>Shad-</source>
        <translation>Omb-</translation>
    </message>
    <message>
        <source>BW</source>
        <translation>N&amp;&amp;B</translation>
    </message>
    <message>
        <source>Sep.</source>
        <translation>Sép.</translation>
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
        <translation>Infos image originale</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Fichier :</translation>
    </message>
    <message>
        <source>text</source>
        <translation>texte</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Taille :</translation>
    </message>
    <message>
        <source>Profile:</source>
        <translation>Profil :</translation>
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
        <translation>Infos de traitement</translation>
    </message>
    <message>
        <source>text</source>
        <translation>texte</translation>
    </message>
</context>
<context>
    <name>CWidgetResizeCropping</name>
    <message>
        <source>Check this to modify image size of enhanced image (resampling and cropping).</source>
        <translation>Cocher pour modifier la taille de l&apos;image améliorée (rééchantillonnage et recadrage).</translation>
    </message>
    <message>
        <source>Specify the factor, the image will be resized (1.0 =  same size)</source>
        <translation>Indiquer le facteur de redimensionnement de l&apos;image (1.0 = même taille)</translation>
    </message>
    <message>
        <source>Define the width/height of the output image in pixel</source>
        <translation>Définir la largeur/hauteur de l&apos;image de sortie en pixels</translation>
    </message>
    <message>
        <source>Define the mode for specifying the resize data</source>
        <translation>Définir le mode de saisie des données de redimensionnement</translation>
    </message>
    <message>
        <source>Define the method for resampling</source>
        <translation>Définir la méthode de rééchantillonnage</translation>
    </message>
    <message>
        <source>Check this for being able to crop the image. After range has been selected, 
press Enhance to crop the image.</source>
        <translation>Cocher pour pouvoir recadrer l&apos;image. Une fois la zone sélectionnée, 
cliquez sur Améliorer pour recadrer l&apos;image.</translation>
    </message>
    <message>
        <source>draw the section to be cropped</source>
        <translation>tracer la zone à recadrer</translation>
    </message>
    <message>
        <source>pixel coordinates of the cropped section</source>
        <translation>coordonnées en pixels de la zone recadrée</translation>
    </message>
    <message>
        <source>Resampling Factor</source>
        <translation>Facteur de rééchantillonnage</translation>
    </message>
    <message>
        <source>Small Side [Pixel]</source>
        <translation>Petit côté [pixels]</translation>
    </message>
    <message>
        <source>Image Width [Pixel]</source>
        <translation>Largeur de l&apos;image [pixels]</translation>
    </message>
    <message>
        <source>Image Height [Pixel]</source>
        <translation>Hauteur de l&apos;image [pixels]</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Défaut</translation>
    </message>
    <message>
        <source>Bicubic</source>
        <translation>Bicubique</translation>
    </message>
    <message>
        <source>Biquadratic</source>
        <translation>Biquadratique</translation>
    </message>
    <message>
        <source>Bilinear</source>
        <translation>Bilinéaire</translation>
    </message>
    <message>
        <source>Nearest Neighbor</source>
        <translation>Plus proche voisin</translation>
    </message>
    <message>
        <source>Area selectable with mouse</source>
        <translation>Zone sélectionnable à la souris</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Output pixel size small side</source>
        <translation>Taille de sortie du petit côté en pixels</translation>
    </message>
    <message>
        <source>Output pixel width</source>
        <translation>Largeur de sortie en pixels</translation>
    </message>
    <message>
        <source>Output pixel height</source>
        <translation>Hauteur de sortie en pixels</translation>
    </message>
    <message>
        <source>Output image width %1, height %2, %3 MPixel</source>
        <translation>Image de sortie largeur %1, hauteur %2, %3 MPixel</translation>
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
        <translation>Options de redimensionnement</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Output pixel size</source>
        <translation>Taille de sortie en pixels</translation>
    </message>
    <message>
        <source>Resize factor</source>
        <translation>Facteur de redimensionnement</translation>
    </message>
    <message>
        <source>Resampling method</source>
        <translation>Méthode de rééchantillonnage</translation>
    </message>
    <message>
        <source>Cropping Options</source>
        <translation>Options de recadrage</translation>
    </message>
    <message>
        <source>Cropping Coordinates</source>
        <translation>Coordonnées de recadrage</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Haut</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Bas</translation>
    </message>
    <message>
        <source>Select Area...</source>
        <translation>Sélectionner la zone...</translation>
    </message>
    <message>
        <source>Resized image size</source>
        <translation>Taille de l&apos;image redimensionnée</translation>
    </message>
</context>
<context>
    <name>LibraryTexts</name>
    <message>
        <source>Analysing the image</source>
        <translation>Analyse de l&apos;image</translation>
    </message>
    <message>
        <source>Running the correction steps</source>
        <translation>Exécution des étapes de correction</translation>
    </message>
    <message>
        <source>Setting the parameters</source>
        <translation>Réglage des paramètres</translation>
    </message>
    <message>
        <source>Reading the parameters</source>
        <translation>Lecture des paramètres</translation>
    </message>
    <message>
        <source>Loading the parameter file</source>
        <translation>Chargement du fichier de paramètres</translation>
    </message>
    <message>
        <source>Saving the parameter file</source>
        <translation>Enregistrement du fichier de paramètres</translation>
    </message>
    <message>
        <source>Correcting the red-eye region</source>
        <translation>Correction de la zone des yeux rouges</translation>
    </message>
    <message>
        <source>Finishing the red-eye correction</source>
        <translation>Finalisation de la correction des yeux rouges</translation>
    </message>
    <message>
        <source>image record missing</source>
        <translation>enregistrement d&apos;image manquant</translation>
    </message>
    <message>
        <source>pixel data missing</source>
        <translation>données de pixels manquantes</translation>
    </message>
    <message>
        <source>destination image record missing</source>
        <translation>enregistrement de l&apos;image de destination manquant</translation>
    </message>
    <message>
        <source>destination pixel data missing</source>
        <translation>données de pixels de l&apos;image de destination manquantes</translation>
    </message>
    <message>
        <source>image already processed</source>
        <translation>image déjà traitée</translation>
    </message>
    <message>
        <source>geometry set-up failed</source>
        <translation>échec de la configuration de la géométrie</translation>
    </message>
    <message>
        <source>crop rectangle not inside the image</source>
        <translation>rectangle de recadrage hors de l&apos;image</translation>
    </message>
    <message>
        <source>monochrome analysis failed</source>
        <translation>échec de l&apos;analyse monochrome</translation>
    </message>
    <message>
        <source>face detection failed</source>
        <translation>échec de la détection des visages</translation>
    </message>
    <message>
        <source>interleave differs</source>
        <translation>l&apos;entrelacement diffère</translation>
    </message>
    <message>
        <source>colour order does not fit</source>
        <translation>l&apos;ordre des couleurs ne convient pas</translation>
    </message>
    <message>
        <source>colour-management set-up failed, code</source>
        <translation>échec de la configuration de la gestion des couleurs, code</translation>
    </message>
    <message>
        <source>internal failure</source>
        <translation>erreur interne</translation>
    </message>
    <message>
        <source>no red-eye analysis for this image</source>
        <translation>aucune analyse des yeux rouges pour cette image</translation>
    </message>
    <message>
        <source>no red-eye analysis, the flash did not fire</source>
        <translation>aucune analyse des yeux rouges, le flash ne s&apos;est pas déclenché</translation>
    </message>
    <message>
        <source>red-eye region missing</source>
        <translation>zone des yeux rouges manquante</translation>
    </message>
    <message>
        <source>red-eye correction failed</source>
        <translation>échec de la correction des yeux rouges</translation>
    </message>
    <message>
        <source>red-eye detection failed</source>
        <translation>échec de la détection des yeux rouges</translation>
    </message>
    <message>
        <source>colour lookup table step failed</source>
        <translation>échec de l&apos;étape de la table de correspondance des couleurs</translation>
    </message>
    <message>
        <source>error</source>
        <translation>erreur</translation>
    </message>
    <message>
        <source>enhancement analysis failed</source>
        <translation>échec de l&apos;analyse pour l&apos;amélioration</translation>
    </message>
    <message>
        <source>noise reduction</source>
        <translation>réduction du bruit</translation>
    </message>
    <message>
        <source>local sharpening failed</source>
        <translation>échec de l&apos;accentuation locale</translation>
    </message>
    <message>
        <source>step failed</source>
        <translation>échec de l&apos;étape</translation>
    </message>
    <message>
        <source>resize failed</source>
        <translation>échec du redimensionnement</translation>
    </message>
    <message>
        <source>parameter record missing</source>
        <translation>enregistrement de paramètres manquant</translation>
    </message>
    <message>
        <source>file name missing</source>
        <translation>nom de fichier manquant</translation>
    </message>
    <message>
        <source>parameter file could not be read</source>
        <translation>le fichier de paramètres n&apos;a pas pu être lu</translation>
    </message>
    <message>
        <source>parameter file could not be written</source>
        <translation>le fichier de paramètres n&apos;a pas pu être écrit</translation>
    </message>
    <message>
        <source>parameters could not be fetched</source>
        <translation>les paramètres n&apos;ont pas pu être récupérés</translation>
    </message>
    <message>
        <source>colour order</source>
        <translation>ordre des couleurs</translation>
    </message>
    <message>
        <source>not usable with this interleave</source>
        <translation>inutilisable avec cet entrelacement</translation>
    </message>
    <message>
        <source>output colour transform failed</source>
        <translation>échec de la transformation des couleurs de sortie</translation>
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
        <translation>Langue française sélectionnée.</translation>
    </message>
    <message>
        <source>At any time, you can switch the language in the menu &apos;Configuration&apos; -&gt; &apos;Change language&apos;.</source>
        <translation>Vous pouvez changer de langue à tout moment dans le menu &apos;Configuration&apos; -&gt; &apos;Changer de langue&apos;.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Initialize Enhancement</source>
        <translation>Initialisation de l&apos;amélioration</translation>
    </message>
    <message>
        <source>Read ParameterSet INI-File</source>
        <translation>Lecture du fichier INI du jeu de paramètres</translation>
    </message>
    <message>
        <source>INI-File:%1, containing the enhancement parameters, could not be opened.</source>
        <translation>Le fichier INI %1, contenant les paramètres d&apos;amélioration, n&apos;a pas pu être ouvert.</translation>
    </message>
    <message>
        <source>Open Homepage</source>
        <translation>Ouvrir la page d&apos;accueil</translation>
    </message>
    <message>
        <source>Could not open web browser.
To visit our homepage, go to 
%1</source>
        <translation>Impossible d&apos;ouvrir le navigateur web.
Pour visiter notre page d&apos;accueil, allez à 
%1</translation>
    </message>
    <message>
        <source>Support request ZIRIDA image enhancement</source>
        <translation>Demande d&apos;assistance ZIRIDA amélioration d&apos;image</translation>
    </message>
    <message>
        <source>Please type your problem description here. If necessary, you may attach an image file.</source>
        <translation>Veuillez décrire votre problème ici. Si nécessaire, vous pouvez joindre un fichier image.</translation>
    </message>
    <message>
        <source>Support Info (do not remove)</source>
        <translation>Infos d&apos;assistance (ne pas supprimer)</translation>
    </message>
    <message>
        <source>Send Support Email</source>
        <translation>Envoyer un e-mail d&apos;assistance</translation>
    </message>
    <message>
        <source>Could not open email client.
Please email your support request to 
%1</source>
        <translation>Impossible d&apos;ouvrir le client de messagerie.
Veuillez envoyer votre demande d&apos;assistance par e-mail à 
%1</translation>
    </message>
    <message>
        <source>Stop Batch</source>
        <translation>Arrêter le lot</translation>
    </message>
    <message>
        <source>Select Images......</source>
        <translation>Sélectionner des images......</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Tous les fichiers (*.*)</translation>
    </message>
    <message>
        <source>Start Process Batch...</source>
        <translation>Démarrer le traitement par lots...</translation>
    </message>
    <message>
        <source>Process Batch...</source>
        <translation>Traiter le lot...</translation>
    </message>
    <message>
        <source>Could not open image list
%1
Select other text filelist or multiple image files</source>
        <translation>Impossible d&apos;ouvrir la liste d&apos;images
%1
Sélectionnez une autre liste texte ou plusieurs fichiers image</translation>
    </message>
    <message>
        <source>Start BatchProcessing</source>
        <translation>Démarrer le traitement par lots</translation>
    </message>
    <message>
        <source>FAILED: %1</source>
        <translation>ÉCHEC : %1</translation>
    </message>
    <message>
        <source>Opening image %1/%2...</source>
        <translation>Ouverture de l&apos;image %1/%2...</translation>
    </message>
    <message>
        <source>Processing image %1/%2...</source>
        <translation>Traitement de l&apos;image %1/%2...</translation>
    </message>
    <message>
        <source>Batch-Processing aborted by user</source>
        <translation>Traitement par lots interrompu par l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Batch-Processing successfully done</source>
        <translation>Traitement par lots terminé avec succès</translation>
    </message>
    <message>
        <source>Batch-Processing done, not all images processed correctly</source>
        <translation>Traitement par lots terminé, certaines images ont échoué</translation>
    </message>
    <message>
        <source>Enhanced images are not saved!</source>
        <translation>Les images améliorées ne sont pas enregistrées !</translation>
    </message>
    <message>
        <source>Stop RER</source>
        <translation>Arrêter CYR</translation>
    </message>
    <message>
        <source>Start RER</source>
        <translation>Démarrer CYR</translation>
    </message>
    <message>
        <source>Show Enhanced</source>
        <translation>Afficher l&apos;améliorée</translation>
    </message>
    <message>
        <source>Show Original</source>
        <translation>Afficher l&apos;original</translation>
    </message>
    <message>
        <source>Manual Correction</source>
        <translation>Correction manuelle</translation>
    </message>
    <message>
        <source>ZIRIDA Viewer</source>
        <translation>ZIRIDA Viewer</translation>
    </message>
    <message>
        <source>To use this display mode, please activate face detection 
</source>
        <translation>Pour utiliser ce mode d&apos;affichage, veuillez activer la détection des visages 
</translation>
    </message>
    <message>
        <source>in the enhancement parameter settings.</source>
        <translation>dans les paramètres d&apos;amélioration.</translation>
    </message>
    <message>
        <source>To use this display mode, please activate redeye detection 
</source>
        <translation>Pour utiliser ce mode d&apos;affichage, veuillez activer la détection des yeux rouges 
</translation>
    </message>
    <message>
        <source>Difference to original can only be displayed, </source>
        <translation>La différence avec l&apos;original ne peut être affichée que </translation>
    </message>
    <message>
        <source>Curtain display modes can only be displayed, </source>
        <translation>Les modes rideau ne peuvent être affichés que </translation>
    </message>
    <message>
        <source>if enhanced image 
has not been resized or cropped.
</source>
        <translation>si l&apos;image améliorée 
n&apos;a été ni redimensionnée ni recadrée.
</translation>
    </message>
    <message>
        <source>To use this display mode, switch off resize mode.</source>
        <translation>Pour utiliser ce mode d&apos;affichage, désactivez le redimensionnement.</translation>
    </message>
    <message>
        <source>if image is displayed in Fit-Mode.
</source>
        <translation>si l&apos;image est affichée en mode Ajuster.
</translation>
    </message>
    <message>
        <source>To use this display mode, switch to Fit-Mode.</source>
        <translation>Pour utiliser ce mode d&apos;affichage, passez en mode Ajuster.</translation>
    </message>
    <message>
        <source>RGB data shown with Alpha channel</source>
        <translation>Données RVB affichées avec le canal alpha</translation>
    </message>
    <message>
        <source>RGB data shown without Alpha channel</source>
        <translation>Données RVB affichées sans le canal alpha</translation>
    </message>
    <message>
        <source>Only Alpha channel shown</source>
        <translation>Canal alpha seul affiché</translation>
    </message>
    <message>
        <source>Original Image</source>
        <translation>Image originale</translation>
    </message>
    <message>
        <source>Enhanced Image on left side</source>
        <translation>Image améliorée à gauche</translation>
    </message>
    <message>
        <source>Enhanced Image in top part</source>
        <translation>Image améliorée en haut</translation>
    </message>
    <message>
        <source>Enhanced Image in bottom left part</source>
        <translation>Image améliorée en bas à gauche</translation>
    </message>
    <message>
        <source>Diff.Enh - Orig.Image</source>
        <translation>Diff. amél. - image orig.</translation>
    </message>
    <message>
        <source>Enhanced Image</source>
        <translation>Image améliorée</translation>
    </message>
    <message>
        <source>Enhancing Image...</source>
        <translation>Amélioration de l&apos;image...</translation>
    </message>
    <message>
        <source>Enhance Image</source>
        <translation>Améliorer l&apos;image</translation>
    </message>
    <message>
        <source>Select and open an image</source>
        <translation>Sélectionner et ouvrir une image</translation>
    </message>
    <message>
        <source>Save modifications in image</source>
        <translation>Enregistrer les modifications de l&apos;image</translation>
    </message>
    <message>
        <source>Exit program</source>
        <translation>Quitter le programme</translation>
    </message>
    <message>
        <source>Enter the single image processing mode</source>
        <translation>Passer en mode de traitement d&apos;une seule image</translation>
    </message>
    <message>
        <source>Enter the batch processing mode</source>
        <translation>Passer en mode de traitement par lots</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the original image info and enhancement info</source>
        <translation>Afficher/masquer les infos de l&apos;image originale et de l&apos;amélioration</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the image thumbnails</source>
        <translation>Afficher/masquer les vignettes</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the left tab</source>
        <translation>Afficher/masquer l&apos;onglet de gauche</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the right tab</source>
        <translation>Afficher/masquer l&apos;onglet de droite</translation>
    </message>
    <message>
        <source>Open dialog for defining the configuration data of the ZIRIDA Viewer</source>
        <translation>Ouvrir la boîte de dialogue de configuration du ZIRIDA Viewer</translation>
    </message>
    <message>
        <source>Change to the English language</source>
        <translation>Passer à la langue anglaise</translation>
    </message>
    <message>
        <source>Change to the German language</source>
        <translation>Passer à la langue allemande</translation>
    </message>
    <message>
        <source>Change to the French language</source>
        <translation>Passer à la langue française</translation>
    </message>
    <message>
        <source>Change to the Spanish language</source>
        <translation>Passer à la langue espagnole</translation>
    </message>
    <message>
        <source>Load image</source>
        <translation>Charger une image</translation>
    </message>
    <message>
        <source>Load previous image in directory</source>
        <translation>Charger l&apos;image précédente du dossier</translation>
    </message>
    <message>
        <source>Arrow left</source>
        <translation>Flèche gauche</translation>
    </message>
    <message>
        <source>Load next image in directory</source>
        <translation>Charger l&apos;image suivante du dossier</translation>
    </message>
    <message>
        <source>Arrow right</source>
        <translation>Flèche droite</translation>
    </message>
    <message>
        <source>Enhance loaded image</source>
        <translation>Améliorer l&apos;image chargée</translation>
    </message>
    <message>
        <source>Open mode for removing red-eyes interactively.
Rest of enhancement will be done according to 
current enhancement parameter settings.</source>
        <translation>Ouvrir le mode de suppression interactive des yeux rouges.
Le reste de l&apos;amélioration suivra les 
paramètres d&apos;amélioration actuels.</translation>
    </message>
    <message>
        <source>Save enhanced image depending on the global settings</source>
        <translation>Enregistrer l&apos;image améliorée selon les paramètres globaux</translation>
    </message>
    <message>
        <source>Toggle between original image and enhanced images</source>
        <translation>Basculer entre l&apos;image originale et les images améliorées</translation>
    </message>
    <message>
        <source>Display previous enhanced version of image</source>
        <translation>Afficher la version améliorée précédente de l&apos;image</translation>
    </message>
    <message>
        <source>Display next enhanced version of image</source>
        <translation>Afficher la version améliorée suivante de l&apos;image</translation>
    </message>
    <message>
        <source>Displays visibility mode of alpha channel (change mode in Image Navigator)</source>
        <translation>Affiche le mode de visibilité du canal alpha (modifier le mode dans le Navigateur d&apos;image)</translation>
    </message>
    <message>
        <source>Opening Image...</source>
        <translation>Ouverture de l&apos;image...</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Ouvrir une image</translation>
    </message>
    <message>
        <source>Error opening image
%1</source>
        <translation>Erreur lors de l&apos;ouverture de l&apos;image
%1</translation>
    </message>
    <message>
        <source>File name too long: %1</source>
        <translation>Nom de fichier trop long : %1</translation>
    </message>
    <message>
        <source>Image already enhanced by ZIRIDA, it will not be enhanced.</source>
        <translation>Image déjà améliorée par ZIRIDA, elle ne sera pas améliorée.</translation>
    </message>
    <message>
        <source>This image appears to have been already enhanced by ZIRIDA!
Do you really want to allow enhancing the image a second time?

Click YES if you are sure you need to enhance the image
a second time (generally not recommended).
If NO is clicked (recommended), enhancing the image will
not be possible and generate an error message.</source>
        <translation>Cette image semble avoir déjà été améliorée par ZIRIDA !
Voulez-vous vraiment autoriser une seconde amélioration de l&apos;image ?

Cliquez sur OUI si vous êtes sûr de devoir améliorer l&apos;image
une seconde fois (généralement déconseillé).
Si vous cliquez sur NON (recommandé), l&apos;amélioration de l&apos;image
sera impossible et produira un message d&apos;erreur.</translation>
    </message>
    <message>
        <source>When a new image is opened, do you want to keep the non-zero manual correction settings for R, G, B, brightness, contrast and saturation</source>
        <translation>À l&apos;ouverture d&apos;une nouvelle image, voulez-vous conserver les corrections manuelles non nulles de R, V, B, luminosité, contraste et saturation</translation>
    </message>
    <message>
        <source>currently</source>
        <translation>actuellement</translation>
    </message>
    <message>
        <source>Select &apos;No&apos; (default) to reset them to 0, &apos;Yes&apos; to keep the
current manual correction settings.</source>
        <translation>Choisissez &apos;Non&apos; (défaut) pour les remettre à 0, &apos;Oui&apos; pour conserver
les corrections manuelles actuelles.</translation>
    </message>
    <message>
        <source>Non-zero manual correction settings for R,G,B, brightness,
contrast and saturation will be preserved (not reset to 0)
when new images are opened.</source>
        <translation>Les corrections manuelles non nulles de R, V, B, luminosité,
contraste et saturation seront conservées (non remises à 0)
à l&apos;ouverture de nouvelles images.</translation>
    </message>
    <message>
        <source>Manual correction settings for R,G,B, brightness,
contrast and saturation will be reset to 0
when new images are opened.</source>
        <translation>Les corrections manuelles de R, V, B, luminosité,
contraste et saturation seront remises à 0
à l&apos;ouverture de nouvelles images.</translation>
    </message>
    <message>
        <source>Size: %1x%2 Pixel, %3 MPixel</source>
        <translation>Taille : %1x%2 pixels, %3 MPixel</translation>
    </message>
    <message>
        <source>%1x%2 Pixel, %3 MPixel</source>
        <translation>%1x%2 pixels, %3 MPixel</translation>
    </message>
    <message>
        <source>
Alpha Channel available</source>
        <translation>
Canal alpha disponible</translation>
    </message>
    <message>
        <source>No Image metadata available</source>
        <translation>Aucune métadonnée d&apos;image disponible</translation>
    </message>
    <message>
        <source>Available image metadata: </source>
        <translation>Métadonnées d&apos;image disponibles : </translation>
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
        <translation>Taille : %1 pixels</translation>
    </message>
    <message>
        <source>%1 Px</source>
        <translation>%1 px</translation>
    </message>
    <message>
        <source>Not supported image format, image cannot be opened</source>
        <translation>Format d&apos;image non pris en charge, l&apos;image ne peut pas être ouverte</translation>
    </message>
    <message>
        <source>Interactive Red Eye Reduction</source>
        <translation>Réduction interactive des yeux rouges</translation>
    </message>
    <message>
        <source>Starting Interactive RedEye reduction mode...</source>
        <translation>Démarrage du mode de réduction interactive des yeux rouges...</translation>
    </message>
    <message>
        <source>RedEye detection</source>
        <translation>Détection des yeux rouges</translation>
    </message>
    <message>
        <source>Exif flash tag (%1) indicates that flash did NOT fire! Force RE analysis anyway?</source>
        <translation>La balise Exif du flash (%1) indique que le flash ne s&apos;est PAS déclenché ! Forcer quand même l&apos;analyse des yeux rouges ?</translation>
    </message>
    <message>
        <source>Redeye analysis aborted on this image.</source>
        <translation>Analyse des yeux rouges interrompue pour cette image.</translation>
    </message>
    <message>
        <source>Select rectangle or point for redeye correction
(Undo with right-click on image frame.)</source>
        <translation>Sélectionnez un rectangle ou un point pour la correction des yeux rouges
(Annuler par clic droit sur le cadre de l&apos;image.)</translation>
    </message>
    <message>
        <source>RedEye Reduction mode</source>
        <translation>Mode de réduction des yeux rouges</translation>
    </message>
    <message>
        <source>Starting RedEye Reduction mode FAILED</source>
        <translation>ÉCHEC du démarrage du mode de réduction des yeux rouges</translation>
    </message>
    <message>
        <source>RedEye Reduction mode left</source>
        <translation>Mode de réduction des yeux rouges quitté</translation>
    </message>
    <message>
        <source>Jpg files</source>
        <translation>Fichiers JPG</translation>
    </message>
    <message>
        <source>Tif files</source>
        <translation>Fichiers TIF</translation>
    </message>
    <message>
        <source>Bmp files</source>
        <translation>Fichiers BMP</translation>
    </message>
    <message>
        <source>Png files</source>
        <translation>Fichiers PNG</translation>
    </message>
    <message>
        <source>Image files</source>
        <translation>Fichiers image</translation>
    </message>
    <message>
        <source>Image text files</source>
        <translation>Fichiers texte d&apos;images</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Enregistrer l&apos;image</translation>
    </message>
    <message>
        <source>File already exists, it will not be overwritten.</source>
        <translation>Le fichier existe déjà, il ne sera pas écrasé.</translation>
    </message>
    <message>
        <source>Image will not be saved, as chosen filename 
%1
 is identical to original filename.
 Change default extension or select different destination path.</source>
        <translation>L&apos;image ne sera pas enregistrée, car le nom de fichier choisi 
%1
 est identique au nom du fichier original.
 Changez l&apos;extension par défaut ou choisissez un autre chemin de destination.</translation>
    </message>
    <message>
        <source>Image will not be saved, as chosen filename
%1
leads to the open image
%2
and would replace it.
Change default extension or select different destination path.</source>
        <translation>L&apos;image ne sera pas enregistrée, car le nom de fichier choisi
%1
mène à l&apos;image ouverte
%2
et la remplacerait.
Changez l&apos;extension par défaut ou choisissez un autre chemin de destination.</translation>
    </message>
    <message>
        <source>Top value cannot be greater than bottom value
</source>
        <translation>La valeur du haut ne peut pas dépasser la valeur du bas
</translation>
    </message>
    <message>
        <source>Left value cannot be greater than right value
</source>
        <translation>La valeur de gauche ne peut pas dépasser la valeur de droite
</translation>
    </message>
    <message>
        <source>Maximum value for Bottom is %1 (height - 1)
</source>
        <translation>La valeur maximale pour Bas est %1 (hauteur - 1)
</translation>
    </message>
    <message>
        <source>Maximum value for Top is %1 (height - 1)
</source>
        <translation>La valeur maximale pour Haut est %1 (hauteur - 1)
</translation>
    </message>
    <message>
        <source>Maximum value for Right is %1 (width - 1)
</source>
        <translation>La valeur maximale pour Droite est %1 (largeur - 1)
</translation>
    </message>
    <message>
        <source>Maximum value for Left is %1 (width - 1)
</source>
        <translation>La valeur maximale pour Gauche est %1 (largeur - 1)
</translation>
    </message>
    <message>
        <source>Checking Resize parameter</source>
        <translation>Vérification des paramètres de redimensionnement</translation>
    </message>
    <message>
        <source>Do you want to save the non-zero manual correction values</source>
        <translation>Voulez-vous enregistrer les corrections manuelles non nulles</translation>
    </message>
    <message>
        <source>as global R,G,B, brightness, contrast and saturation values</source>
        <translation>comme valeurs globales de R, V, B, luminosité, contraste et saturation</translation>
    </message>
    <message>
        <source>in the ini-file</source>
        <translation>dans le fichier ini</translation>
    </message>
    <message>
        <source>Click No for 0 default values.</source>
        <translation>Cliquez sur Non pour les valeurs par défaut 0.</translation>
    </message>
    <message>
        <source>By default, non-zero manual correction settings for R,G,B, brightness, contrast and saturation will NOT be stored in parameter ini files.</source>
        <translation>Par défaut, les corrections manuelles non nulles de R, V, B, luminosité, contraste et saturation ne sont PAS enregistrées dans les fichiers ini de paramètres.</translation>
    </message>
    <message>
        <source>However, non-zero manual corrections can be saved as global parameters if specifically requested when saving ini files.</source>
        <translation>Elles peuvent toutefois être enregistrées comme paramètres globaux si cela est expressément demandé lors de l&apos;enregistrement des fichiers ini.</translation>
    </message>
    <message>
        <source>The facial landmark network could not be loaded: faces were found, but not their eyes, so red eyes are not corrected.</source>
        <translation>Le réseau des repères du visage n&apos;a pas pu être chargé : des visages ont été trouvés, mais pas leurs yeux, les yeux rouges ne sont donc pas corrigés.</translation>
    </message>
    <message>
        <source>The network&apos;s model files belong in the program&apos;s data folder; the environment variable ZIRIDA_DATA_DIR can name another folder.</source>
        <translation>Les fichiers de modèle du réseau se trouvent dans le dossier de données du programme ; la variable d&apos;environnement ZIRIDA_DATA_DIR peut désigner un autre dossier.</translation>
    </message>
    <message>
        <source>Saving Image...</source>
        <translation>Enregistrement de l&apos;image...</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Tous les fichiers</translation>
    </message>
    <message>
        <source>Hide the image / enhancement info</source>
        <translation>Masquer les infos de l&apos;image / de l&apos;amélioration</translation>
    </message>
    <message>
        <source>Show the image / enhancement info</source>
        <translation>Afficher les infos de l&apos;image / de l&apos;amélioration</translation>
    </message>
    <message>
        <source>Hide the image thumbnails</source>
        <translation>Masquer les vignettes</translation>
    </message>
    <message>
        <source>Show the image thumbnails</source>
        <translation>Afficher les vignettes</translation>
    </message>
    <message>
        <source>Hide the left tab (enhancement parameters, ...)</source>
        <translation>Masquer l&apos;onglet de gauche (paramètres d&apos;amélioration, ...)</translation>
    </message>
    <message>
        <source>Show the left tab (enhancement parameters, ...)</source>
        <translation>Afficher l&apos;onglet de gauche (paramètres d&apos;amélioration, ...)</translation>
    </message>
    <message>
        <source>Hide the right tab (...)</source>
        <translation>Masquer l&apos;onglet de droite (...)</translation>
    </message>
    <message>
        <source>Show the right tab (...)</source>
        <translation>Afficher l&apos;onglet de droite (...)</translation>
    </message>
    <message>
        <source>This name is %1 bytes long; the file system takes names of at most %2 bytes.</source>
        <translation>Ce nom fait %1 octets ; le système de fichiers accepte des noms de %2 octets au plus.</translation>
    </message>
    <message>
        <source>With the extension %1 that saving adds, this name is %2 bytes long; the file system takes names of at most %3 bytes.</source>
        <translation>Avec l&apos;extension %1 que l&apos;enregistrement ajoute, ce nom fait %2 octets ; le système de fichiers accepte des noms de %3 octets au plus.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer ?</translation>
    </message>
    <message>
        <source>An earlier save to %1 was cut off before it finished; the file it had taken from under that name is back:</source>
        <translation>Un enregistrement précédent sous %1 a été interrompu avant d&apos;être terminé ; le fichier qu&apos;il avait retiré sous ce nom est de retour :</translation>
    </message>
    <message>
        <source>An earlier save into %1 was cut off before it finished; what it had taken from under a name there is back:</source>
        <translation>Un enregistrement précédent dans %1 a été interrompu avant d&apos;être terminé ; ce qu&apos;il avait retiré sous un nom de ce dossier est de retour :</translation>
    </message>
    <message>
        <source>%1: put back under its name</source>
        <translation>%1 : remis sous son nom</translation>
    </message>
    <message>
        <source>%1: kept beside %2, which holds another file</source>
        <translation>%1 : conservé à côté de %2, qui contient un autre fichier</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2</source>
        <translation>%1 : reste caché, non remis sous %2</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2 (the volume is read-only)</source>
        <translation>%1 : reste caché, non remis sous %2 (le volume est en lecture seule)</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2 (its note cannot be read)</source>
        <translation>%1 : reste caché, non remis sous %2 (sa note est illisible)</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2 (the folder cannot be locked for settling: %3)</source>
        <translation>%1 : reste caché, non remis sous %2 (le dossier ne peut pas être verrouillé pour la remise en ordre : %3)</translation>
    </message>
    <message>
        <source>An earlier save to %1 was cut off before it finished; not all it had taken from under that name is back:</source>
        <translation>Un enregistrement précédent sous %1 a été interrompu avant d&apos;être terminé ; tout ce qu&apos;il avait retiré sous ce nom n&apos;est pas de retour :</translation>
    </message>
    <message>
        <source>An earlier save into %1 was cut off before it finished; not all it had taken from under a name there is back:</source>
        <translation>Un enregistrement précédent dans %1 a été interrompu avant d&apos;être terminé ; tout ce qu&apos;il avait retiré sous un nom de ce dossier n&apos;est pas de retour :</translation>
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
        <translation>Infos image originale</translation>
    </message>
    <message>
        <source>Enhancement Info</source>
        <translation>Infos d&apos;amélioration</translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation>Traitement par lots</translation>
    </message>
    <message>
        <source>&amp;Batch Processing</source>
        <translation>Traitement par &amp;lots</translation>
    </message>
    <message>
        <source>Select Images...</source>
        <translation>Sélectionner des images...</translation>
    </message>
    <message>
        <source>Open Images</source>
        <translation>Ouvrir des images</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Ouvrir...</translation>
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
        <translation>Opérations d&apos;amélioration</translation>
    </message>
    <message>
        <source>Enhance</source>
        <translation>Améliorer</translation>
    </message>
    <message>
        <source>Start RER</source>
        <translation>Démarrer CYR</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Enregistrer...</translation>
    </message>
    <message>
        <source>Display Enhanced Versions</source>
        <translation>Afficher les versions améliorées</translation>
    </message>
    <message>
        <source>Show original</source>
        <translation>Afficher l&apos;original</translation>
    </message>
    <message>
        <source>2/5</source>
        <translation>2/5</translation>
    </message>
    <message>
        <source>Exit Sorvane</source>
        <translation>Quitter Sorvane</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Modes</source>
        <translation>&amp;Modes</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Configuration</source>
        <translation>&amp;Configuration</translation>
    </message>
    <message>
        <source>Change &amp;Language</source>
        <translation>Changer de &amp;langue</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Aid&amp;e</translation>
    </message>
    <message>
        <source>&amp;Open Image...</source>
        <translation>&amp;Ouvrir une image...</translation>
    </message>
    <message>
        <source>&amp;Enhance Image</source>
        <translation>&amp;Améliorer l&apos;image</translation>
    </message>
    <message>
        <source>&amp;Save Image...</source>
        <translation>&amp;Enregistrer l&apos;image...</translation>
    </message>
    <message>
        <source>&amp;Load Enhancement Parameter Set...</source>
        <translation>&amp;Charger un jeu de paramètres d&apos;amélioration...</translation>
    </message>
    <message>
        <source>Save Enhancement &amp;Parameter Set...</source>
        <translation>Enregistrer le &amp;jeu de paramètres d&apos;amélioration...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Single Image Processing</source>
        <translation>Traitement d&apos;une &amp;seule image</translation>
    </message>
    <message>
        <source>&amp;Left Tab</source>
        <translation>Onglet de &amp;gauche</translation>
    </message>
    <message>
        <source>&amp;Right Tab</source>
        <translation>Onglet de &amp;droite</translation>
    </message>
    <message>
        <source>&amp;Top Tab</source>
        <translation>Onglet du &amp;haut</translation>
    </message>
    <message>
        <source>&amp;Bottom Tab</source>
        <translation>Onglet du &amp;bas</translation>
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
        <translation>&amp;Paramètres...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <comment>About</comment>
        <translation>À &amp;propos...</translation>
    </message>
    <message>
        <source>Open &amp;Homepage...</source>
        <translation>Ouvrir la page d&apos;&amp;accueil...</translation>
    </message>
    <message>
        <source>Send Support &amp;email...</source>
        <translation>Envoyer un e-&amp;mail d&apos;assistance...</translation>
    </message>
</context>
</TS>
