<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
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
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>CDlgBatchProcResClass</name>
    <message>
        <source>Result of Batch Processing</source>
        <translation>Resultado del procesamiento por lotes</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>Save directory:</source>
        <translation>Carpeta de destino:</translation>
    </message>
    <message>
        <source>Images to be enhanced:</source>
        <translation>Imágenes a mejorar:</translation>
    </message>
    <message>
        <source>Enhanced Images:</source>
        <translation>Imágenes mejoradas:</translation>
    </message>
    <message>
        <source>Failed Images:</source>
        <translation>Imágenes fallidas:</translation>
    </message>
</context>
<context>
    <name>CDlgOptions</name>
    <message>
        <source>ZIRIDA Viewer Configuration</source>
        <translation>Configuración de ZIRIDA Viewer</translation>
    </message>
    <message>
        <source>Select one of these available configuration categories.</source>
        <translation>Seleccione una de las categorías de configuración disponibles.</translation>
    </message>
    <message>
        <source>Define the background color for the ZIRIDA Viewer.</source>
        <translation>Definir el color de fondo de ZIRIDA Viewer.</translation>
    </message>
    <message>
        <source>Display the original image info within a separate field on top of the viewer.</source>
        <translation>Mostrar la información de la imagen original en un campo aparte en la parte superior del visor.</translation>
    </message>
    <message>
        <source>Display the enhanced image info within a separate field on top of the viewer.</source>
        <translation>Mostrar la información de la imagen mejorada en un campo aparte en la parte superior del visor.</translation>
    </message>
    <message>
        <source>Display the image size and the zoom factor underneath the image.</source>
        <translation>Mostrar el tamaño de la imagen y el factor de zoom debajo de la imagen.</translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the top elements.</source>
        <translation>Mostrar el control para mostrar/ocultar los elementos superiores.</translation>
    </message>
    <message>
        <source>List of the elements to be shown in the left tab.</source>
        <translation>Lista de los elementos que se muestran en la pestaña izquierda.</translation>
    </message>
    <message>
        <source>List of the elements to be shown in the right tab.</source>
        <translation>Lista de los elementos que se muestran en la pestaña derecha.</translation>
    </message>
    <message>
        <source>List of all the available elements, not yet assigned to a tab.</source>
        <translation>Lista de todos los elementos disponibles, aún no asignados a una pestaña.</translation>
    </message>
    <message>
        <source>Move the selected element one position up within the list.</source>
        <translation>Subir una posición el elemento seleccionado en la lista.</translation>
    </message>
    <message>
        <source>Move the selected element one position down within the list.</source>
        <translation>Bajar una posición el elemento seleccionado en la lista.</translation>
    </message>
    <message>
        <source>Remove the selected element from the tab.</source>
        <translation>Quitar el elemento seleccionado de la pestaña.</translation>
    </message>
    <message>
        <source>Add selected element to the left tab.</source>
        <translation>Añadir el elemento seleccionado a la pestaña izquierda.</translation>
    </message>
    <message>
        <source>Add selected element to the right tab.</source>
        <translation>Añadir el elemento seleccionado a la pestaña derecha.</translation>
    </message>
    <message>
        <source>Show the images of the selected directory as thumbnails at the bottom of the viewer.</source>
        <translation>Mostrar las imágenes de la carpeta seleccionada como miniaturas en la parte inferior del visor.</translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the bottom elements.</source>
        <translation>Mostrar el control para mostrar/ocultar los elementos inferiores.</translation>
    </message>
    <message>
        <source>Show the control for being able to show/hide the right tab.</source>
        <translation>Mostrar el control para mostrar/ocultar la pestaña derecha.</translation>
    </message>
    <message>
        <source>Default values for the display settings.</source>
        <translation>Valores predeterminados de la configuración de visualización.</translation>
    </message>
    <message>
        <source>Enable batch processing within the viewer.</source>
        <translation>Activar el procesamiento por lotes en el visor.</translation>
    </message>
    <message>
        <source>Size of resized image will be original size, multiplied by fixed factor.
The value of the factor has to be set in the main window.</source>
        <translation>El tamaño de la imagen redimensionada será el tamaño original multiplicado por un factor fijo.
El valor del factor se define en la ventana principal.</translation>
    </message>
    <message>
        <source>All resized images will have the same size of the smaller side.
The size in pixels has to be set in the main window.</source>
        <translation>Todas las imágenes redimensionadas tendrán el mismo tamaño del lado menor.
El tamaño en píxeles se define en la ventana principal.</translation>
    </message>
    <message>
        <source>All resized images will have the same width.
The size in pixels has to be set in the main window.</source>
        <translation>Todas las imágenes redimensionadas tendrán la misma anchura.
El tamaño en píxeles se define en la ventana principal.</translation>
    </message>
    <message>
        <source>All resized images will have the same height.
The size in pixels has to be set in the main window.</source>
        <translation>Todas las imágenes redimensionadas tendrán la misma altura.
El tamaño en píxeles se define en la ventana principal.</translation>
    </message>
    <message>
        <source>Default values for the resize / cropping settings.</source>
        <translation>Valores predeterminados de redimensionar / recortar.</translation>
    </message>
    <message>
        <source>If checked, images will not be saved in same folder as the original 
input image, but in folder specified below.</source>
        <translation>Si se marca, las imágenes no se guardarán en la carpeta de la 
imagen original, sino en la carpeta indicada abajo.</translation>
    </message>
    <message>
        <source>Specifies extension added to original image filename when the 
image is saved.</source>
        <translation>Extensión que se añade al nombre de archivo original al 
guardar la imagen.</translation>
    </message>
    <message>
        <source>Image compression quality if saved in jpeg format.
Maximum value 100 for highest quality and largest file size.</source>
        <translation>Calidad de compresión de la imagen al guardar en formato JPEG.
Valor máximo 100 para la mejor calidad y el archivo más grande.</translation>
    </message>
    <message>
        <source>Default DPI resolution value (pixel per inch) used if no other information is available in image.</source>
        <translation>Resolución DPI predeterminada (píxeles por pulgada) si la imagen no contiene otra información.</translation>
    </message>
    <message>
        <source>Save enhanced image in sRGB color space, without embedded ICC profile.</source>
        <translation>Guardar la imagen mejorada en el espacio de color sRGB, sin perfil ICC incrustado.</translation>
    </message>
    <message>
        <source>Save enhanced image in same RGB color space as original 
input image. The corresponding ICC profile will be embedded.</source>
        <translation>Guardar la imagen mejorada en el mismo espacio RGB que la 
imagen original. Se incrustará el perfil ICC correspondiente.</translation>
    </message>
    <message>
        <source>Save all enhanced images in RGB color space corresponding to 
ICC output profile specified here.
The corresponding ICC profile will be embedded.</source>
        <translation>Guardar todas las imágenes mejoradas en el espacio RGB del 
perfil ICC de salida indicado aquí.
Se incrustará el perfil ICC correspondiente.</translation>
    </message>
    <message>
        <source>Default values for the save options.</source>
        <translation>Valores predeterminados de las opciones de guardado.</translation>
    </message>
    <message>
        <source>If checked, images enhanced in batch processing mode will be saved 
according to destination path and extension specified above.
If unchecked, batch processing mode displays images without saving them.</source>
        <translation>Si se marca, las imágenes mejoradas en el modo por lotes se guardarán 
según la ruta de destino y la extensión indicadas arriba.
Si no se marca, el modo por lotes muestra las imágenes sin guardarlas.</translation>
    </message>
    <message>
        <source>Default values for the batch processing settings.</source>
        <translation>Valores predeterminados del procesamiento por lotes.</translation>
    </message>
    <message>
        <source>If checked, an Excel-readable text file will be written to the program&apos;s run 
directory, with different analysis results (1 line per enhanced image).</source>
        <translation>Si se marca, se escribirá en la carpeta de ejecución del programa un archivo 
de texto legible por Excel con varios resultados de análisis (1 línea por imagen mejorada).</translation>
    </message>
    <message>
        <source>Default values for the miscellaneous settings.</source>
        <translation>Valores predeterminados de la configuración varia.</translation>
    </message>
    <message>
        <source>Manual correction step increment</source>
        <translation>Incremento de la corrección manual</translation>
    </message>
    <message>
        <source> for R,G,B,C,M,Y and brightness buttons</source>
        <translation> para los botones R, G, B, C, M, Y y brillo</translation>
    </message>
    <message>
        <source> for contrast button</source>
        <translation> para el botón de contraste</translation>
    </message>
    <message>
        <source> for saturation button</source>
        <translation> para el botón de saturación</translation>
    </message>
    <message>
        <source> for special correction Shadow button</source>
        <translation> para el botón de corrección especial Sombras</translation>
    </message>
    <message>
        <source>Red color balance value of toned monochrome correction</source>
        <translation>Balance del rojo de la corrección monocroma virada</translation>
    </message>
    <message>
        <source>Green color balance value of toned monochrome correction</source>
        <translation>Balance del verde de la corrección monocroma virada</translation>
    </message>
    <message>
        <source>Blue color balance value of toned monochrome correction</source>
        <translation>Balance del azul de la corrección monocroma virada</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Oscuro</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Visualización</translation>
    </message>
    <message>
        <source>Resize / Cropping</source>
        <translation>Redimensionar / Recortar</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Guardar imagen</translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation>Procesamiento por lotes</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Varios</translation>
    </message>
    <message>
        <source>Invalid save destination path.</source>
        <translation>Ruta de destino no válida.</translation>
    </message>
    <message>
        <source>Invalid output profile.</source>
        <translation>Perfil de salida no válido.</translation>
    </message>
    <message>
        <source>Invalid jpg compression quality.</source>
        <translation>Calidad de compresión JPG no válida.</translation>
    </message>
    <message>
        <source>Invalid jpg compression quality (select value from 1 to 100).</source>
        <translation>Calidad de compresión JPG no válida (elija un valor de 1 a 100).</translation>
    </message>
    <message>
        <source>Invalid DPI resolution</source>
        <translation>Resolución DPI no válida</translation>
    </message>
    <message>
        <source>Invalid DPI resolution (negative value).</source>
        <translation>Resolución DPI no válida (valor negativo).</translation>
    </message>
    <message>
        <source>Invalid DPI resolution (too low value).</source>
        <translation>Resolución DPI no válida (valor demasiado bajo).</translation>
    </message>
    <message>
        <source>Invalid manual correction step</source>
        <translation>Incremento de corrección manual no válido</translation>
    </message>
    <message>
        <source> (select positive value smaller than 1.0)</source>
        <translation> (elija un valor positivo menor que 1.0)</translation>
    </message>
    <message>
        <source>Invalid red color balance value of toned monochrome correction</source>
        <translation>Balance del rojo de la corrección monocroma virada no válido</translation>
    </message>
    <message>
        <source>Invalid green color balance value of toned monochrome correction</source>
        <translation>Balance del verde de la corrección monocroma virada no válido</translation>
    </message>
    <message>
        <source>Invalid blue color balance value of toned monochrome correction</source>
        <translation>Balance del azul de la corrección monocroma virada no válido</translation>
    </message>
    <message>
        <source>Validate Input</source>
        <translation>Validar entrada</translation>
    </message>
    <message>
        <source>Select Output Profile</source>
        <translation>Seleccionar perfil de salida</translation>
    </message>
    <message>
        <source>Output Profile (*.icc *.icm)</source>
        <translation>Perfil de salida (*.icc *.icm)</translation>
    </message>
    <message>
        <source>Select Path for saving the enhanced images</source>
        <translation>Seleccionar la ruta para guardar las imágenes mejoradas</translation>
    </message>
</context>
<context>
    <name>CDlgOptionsClass</name>
    <message>
        <source>ZIRIDA Viewer Configuration</source>
        <translation>Configuración de ZIRIDA Viewer</translation>
    </message>
    <message>
        <source>DisplayOptions</source>
        <translation>Opciones de visualización</translation>
    </message>
    <message>
        <source>Background Style</source>
        <translation>Estilo de fondo</translation>
    </message>
    <message>
        <source>Display in separate fields</source>
        <translation>Mostrar en campos separados</translation>
    </message>
    <message>
        <source>Original Image info</source>
        <translation>Info imagen original</translation>
    </message>
    <message>
        <source>Enhancement Results</source>
        <translation>Resultados de la mejora</translation>
    </message>
    <message>
        <source>Enable Toggle View (Top)</source>
        <translation>Activar vista conmutable (arriba)</translation>
    </message>
    <message>
        <source>Display Image Size and Zoom Info</source>
        <translation>Mostrar tamaño de imagen e info de zoom</translation>
    </message>
    <message>
        <source>Display in tabs</source>
        <translation>Mostrar en pestañas</translation>
    </message>
    <message>
        <source>Left Tab</source>
        <translation>Pestaña izquierda</translation>
    </message>
    <message>
        <source>Available Items</source>
        <translation>Elementos disponibles</translation>
    </message>
    <message>
        <source>Right Tab</source>
        <translation>Pestaña derecha</translation>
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
        <translation>Subir</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Bajar</translation>
    </message>
    <message>
        <source>Enable Toggle View  (Right)</source>
        <translation>Activar vista conmutable (derecha)</translation>
    </message>
    <message>
        <source>Display Images as Thumbnails</source>
        <translation>Mostrar imágenes como miniaturas</translation>
    </message>
    <message>
        <source>Display Image Thumbnails</source>
        <translation>Mostrar miniaturas</translation>
    </message>
    <message>
        <source>Enable Toggle View (Bottom)</source>
        <translation>Activar vista conmutable (abajo)</translation>
    </message>
    <message>
        <source>Display Setting Defaults</source>
        <translation>Valores predeterminados de visualización</translation>
    </message>
    <message>
        <source>Resize and Cropping Options</source>
        <translation>Opciones de redimensionado y recorte</translation>
    </message>
    <message>
        <source>Resampling Factor Determination</source>
        <translation>Determinación del factor de remuestreo</translation>
    </message>
    <message>
        <source>Specify resampling factor</source>
        <translation>Indicar el factor de remuestreo</translation>
    </message>
    <message>
        <source>Specify pixel size of small side</source>
        <translation>Indicar el tamaño en píxeles del lado menor</translation>
    </message>
    <message>
        <source>Specify pixel size of image width</source>
        <translation>Indicar la anchura de la imagen en píxeles</translation>
    </message>
    <message>
        <source>Specify pixel size of image height</source>
        <translation>Indicar la altura de la imagen en píxeles</translation>
    </message>
    <message>
        <source>Resize/Cropping Defaults</source>
        <translation>Valores predeterminados redimensionar/recortar</translation>
    </message>
    <message>
        <source>Save Options</source>
        <translation>Opciones de guardado</translation>
    </message>
    <message>
        <source>different destination path</source>
        <translation>otra ruta de destino</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Examinar...</translation>
    </message>
    <message>
        <source>Output color space</source>
        <translation>Espacio de color de salida</translation>
    </message>
    <message>
        <source>sRGB</source>
        <translation>sRGB</translation>
    </message>
    <message>
        <source>same as input profile embedded in original image (if any)</source>
        <translation>igual que el perfil de entrada incrustado en la imagen original (si lo hay)</translation>
    </message>
    <message>
        <source>other, according to ICC output profile in path, specified below</source>
        <translation>otro, según el perfil ICC de salida indicado abajo</translation>
    </message>
    <message>
        <source>Default extension</source>
        <translation>Extensión predeterminada</translation>
    </message>
    <message>
        <source>Jpeg compression quality</source>
        <translation>Calidad de compresión JPEG</translation>
    </message>
    <message>
        <source>Save mode for DPI resolution value</source>
        <translation>Modo de guardado de la resolución DPI</translation>
    </message>
    <message>
        <source>Save always</source>
        <translation>Guardar siempre</translation>
    </message>
    <message>
        <source>Save only if DPI data available</source>
        <translation>Guardar solo si hay datos DPI</translation>
    </message>
    <message>
        <source>Save default DPI to all images</source>
        <translation>Guardar el DPI predeterminado en todas las imágenes</translation>
    </message>
    <message>
        <source>Do not save DPI information</source>
        <translation>No guardar información DPI</translation>
    </message>
    <message>
        <source>Default DPI value</source>
        <translation>Valor DPI predeterminado</translation>
    </message>
    <message>
        <source>DPI handling when resampling</source>
        <translation>Tratamiento de DPI al remuestrear</translation>
    </message>
    <message>
        <source>Keep DPI resolution value</source>
        <translation>Mantener la resolución DPI</translation>
    </message>
    <message>
        <source>Keep image size in cm / inch</source>
        <translation>Mantener el tamaño de imagen en cm / pulgadas</translation>
    </message>
    <message>
        <source>Save Options Defaults</source>
        <translation>Valores predeterminados de guardado</translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation>Procesamiento por lotes</translation>
    </message>
    <message>
        <source>Enable Batch Processing</source>
        <translation>Activar procesamiento por lotes</translation>
    </message>
    <message>
        <source>Save Images in Batch Processing mode</source>
        <translation>Guardar imágenes en el modo por lotes</translation>
    </message>
    <message>
        <source>Batch Processing Defaults</source>
        <translation>Valores predeterminados del procesamiento por lotes</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Varios</translation>
    </message>
    <message>
        <source>Write Excel-readable result files</source>
        <translation>Escribir archivos de resultados legibles por Excel</translation>
    </message>
    <message>
        <source>Manual Correction Steps</source>
        <translation>Incrementos de corrección manual</translation>
    </message>
    <message>
        <source>Color and brightness</source>
        <translation>Color y brillo</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturación</translation>
    </message>
    <message>
        <source>Shadow (brighten up dark areas)</source>
        <translation>Sombras (aclarar zonas oscuras)</translation>
    </message>
    <message>
        <source>Monochrome Tone (for Toned B&amp;&amp;W in Manual Special Corrections)</source>
        <translation>Tono monocromo (para B&amp;&amp;N virado en las correcciones especiales manuales)</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Miscellaneous Defaults</source>
        <translation>Valores predeterminados varios</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>CEnhance</name>
    <message>
        <source>Error creating enhancement object</source>
        <translation>Error al crear el objeto de mejora</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>El archivo no existe.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>El archivo está vacío.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>No se puede leer el archivo.</translation>
    </message>
    <message>
        <source>The file is not an image, or its format is not supported.</source>
        <translation>El archivo no es una imagen o su formato no es compatible.</translation>
    </message>
    <message>
        <source>The file ends early: the image data is incomplete.</source>
        <translation>El archivo termina antes de tiempo: los datos de la imagen están incompletos.</translation>
    </message>
    <message>
        <source>The image is too large to open (%1 x %2 pixels).</source>
        <translation>La imagen es demasiado grande para abrirla (%1 x %2 píxeles).</translation>
    </message>
    <message>
        <source>The image data is damaged.</source>
        <translation>Los datos de la imagen están dañados.</translation>
    </message>
    <message>
        <source>The image cannot be opened.</source>
        <translation>No se puede abrir la imagen.</translation>
    </message>
    <message>
        <source>Error opening the image</source>
        <translation>Error al abrir la imagen</translation>
    </message>
    <message>
        <source>no embedded ICC profile</source>
        <translation>sin perfil ICC incrustado</translation>
    </message>
    <message>
        <source>, CMYK data</source>
        <translation>, datos CMYK</translation>
    </message>
    <message>
        <source>, gray data</source>
        <translation>, datos en escala de grises</translation>
    </message>
    <message>
        <source>, Lab data</source>
        <translation>, datos Lab</translation>
    </message>
    <message>
        <source>, RGB data</source>
        <translation>, datos RGB</translation>
    </message>
    <message>
        <source>embedded ICC profile: %1</source>
        <translation>perfil ICC incrustado: %1</translation>
    </message>
    <message>
        <source>Error applying ICC input profile</source>
        <translation>Error al aplicar el perfil ICC de entrada</translation>
    </message>
    <message>
        <source>Error applying ICC profiles</source>
        <translation>Error al aplicar los perfiles ICC</translation>
    </message>
    <message>
        <source>Error loading enhancement parameters</source>
        <translation>Error al cargar los parámetros de mejora</translation>
    </message>
    <message>
        <source>Error loading specified 
output ICC profile (%1).
Image will be saved without profile.</source>
        <translation>Error al cargar el perfil ICC 
de salida indicado (%1).
La imagen se guardará sin perfil.</translation>
    </message>
    <message>
        <source>Error enhancing the image</source>
        <translation>Error al mejorar la imagen</translation>
    </message>
    <message>
        <source>Error during manual correction</source>
        <translation>Error durante la corrección manual</translation>
    </message>
    <message>
        <source>Global brightness/color corr.: %1 / %2, </source>
        <translation>Corr. global de brillo/color: %1 / %2, </translation>
    </message>
    <message>
        <source>detected as monochrome, </source>
        <translation>detectada como monocroma, </translation>
    </message>
    <message>
        <source>detected as artificial, </source>
        <translation>detectada como artificial, </translation>
    </message>
    <message>
        <source>Noise strength: %1, </source>
        <translation>Intensidad del ruido: %1, </translation>
    </message>
    <message>
        <source>no noise red. applied, </source>
        <translation>sin reducción de ruido, </translation>
    </message>
    <message>
        <source>skin tone adj: %1, </source>
        <translation>ajuste tono piel: %1, </translation>
    </message>
    <message>
        <source>no skin tone adj., </source>
        <translation>sin ajuste tono piel, </translation>
    </message>
    <message>
        <source>adapt. flash: %1, </source>
        <translation>flash adapt.: %1, </translation>
    </message>
    <message>
        <source>no adapt. flash, </source>
        <translation>sin flash adapt., </translation>
    </message>
    <message>
        <source>%1 sec (%2 MPix./sec, %3 sec/MPix.input)</source>
        <translation>%1 s (%2 MPíx./s, %3 s/MPíx. de entrada)</translation>
    </message>
    <message>
        <source>Error getting process info</source>
        <translation>Error al obtener la información del proceso</translation>
    </message>
    <message>
        <source>%1 images processed in %2 sec (%3 MPixel/sec or %4 sec/MPixel input, </source>
        <translation>%1 imágenes procesadas en %2 s (%3 MPíxel/s o %4 s/MPíxel de entrada, </translation>
    </message>
    <message>
        <source>%1 MPixel/sec or %2 sec/MPixel output)</source>
        <translation>%1 MPíxel/s o %2 s/MPíxel de salida)</translation>
    </message>
    <message>
        <source>You cannot use interactive Redeye correction, when you are resizing image</source>
        <translation>No puede usar la corrección interactiva de ojos rojos mientras redimensiona la imagen</translation>
    </message>
    <message>
        <source>Switch the resizing mode off before starting the interactive Redeye correction</source>
        <translation>Desactive el redimensionado antes de iniciar la corrección interactiva de ojos rojos</translation>
    </message>
    <message>
        <source>Please use enhancement parameters with activated Redeye correction for interactive RER.</source>
        <translation>Use parámetros de mejora con la corrección de ojos rojos activada para la corrección interactiva.</translation>
    </message>
    <message>
        <source>Error starting interactive RER</source>
        <translation>Error al iniciar la corrección interactiva de ojos rojos</translation>
    </message>
    <message>
        <source>Error doing interactive RER</source>
        <translation>Error en la corrección interactiva de ojos rojos</translation>
    </message>
    <message>
        <source>Error terminating interactive RER</source>
        <translation>Error al terminar la corrección interactiva de ojos rojos</translation>
    </message>
    <message>
        <source>Error saving image</source>
        <translation>Error al guardar la imagen</translation>
    </message>
    <message>
        <source>The image cannot be written to %1.</source>
        <translation>No se puede escribir la imagen en %1.</translation>
    </message>
    <message>
        <source>The file system of %1 does not take the name %2: it refuses the characters %3 and control characters.</source>
        <translation>El sistema de archivos de %1 no admite el nombre %2: rechaza los caracteres %3 y los caracteres de control.</translation>
    </message>
    <message>
        <source>Error getting image directory info</source>
        <translation>Error al obtener la información de la carpeta</translation>
    </message>
    <message>
        <source>The files changed while %1 was checked; the newest save stays under it and the file it replaced is kept as %2.</source>
        <translation>Los archivos cambiaron mientras se comprobaba %1; el guardado más reciente se queda con ese nombre y el archivo que sustituyó se conserva como %2.</translation>
    </message>
    <message>
        <source>The files changed while %1 was checked; the file taken from under it is kept as %2.</source>
        <translation>Los archivos cambiaron mientras se comprobaba %1; el archivo retirado de ese nombre se conserva como %2.</translation>
    </message>
    <message>
        <source>Another file came under %1 while it was replaced; the file agreed to be replaced is kept as %2.</source>
        <translation>Otro archivo ocupó %1 mientras se sustituía; el archivo cuya sustitución se aceptó se conserva como %2.</translation>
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
        <translation>Parámetros de mejora</translation>
    </message>
    <message>
        <source>All the parameters for the image enhancement</source>
        <translation>Todos los parámetros de la mejora de imagen</translation>
    </message>
    <message>
        <source>Image Navigator</source>
        <translation>Navegador de imagen</translation>
    </message>
    <message>
        <source>Tools for zooming/moving within image</source>
        <translation>Herramientas para ampliar/desplazarse en la imagen</translation>
    </message>
    <message>
        <source>Resize / Crop</source>
        <translation>Redimensionar / Recortar</translation>
    </message>
    <message>
        <source>Tools for resizing / cropping</source>
        <translation>Herramientas para redimensionar / recortar</translation>
    </message>
    <message>
        <source>Original Image Info</source>
        <translation>Info imagen original</translation>
    </message>
    <message>
        <source>Contains information of the original image</source>
        <translation>Contiene información de la imagen original</translation>
    </message>
    <message>
        <source>Enhancement Result</source>
        <translation>Resultado de la mejora</translation>
    </message>
    <message>
        <source>Contains information for the enhanced images</source>
        <translation>Contiene información de las imágenes mejoradas</translation>
    </message>
    <message>
        <source>Process Info</source>
        <translation>Info del proceso</translation>
    </message>
    <message>
        <source>Contains statistical info about processing times of the enhanced images</source>
        <translation>Contiene estadísticas de los tiempos de proceso de las imágenes mejoradas</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>Modo de visualización</translation>
    </message>
    <message>
        <source>Different modes for comparing the enhanced image with the original image</source>
        <translation>Distintos modos para comparar la imagen mejorada con la original</translation>
    </message>
    <message>
        <source>Manual Corrections</source>
        <translation>Correcciones manuales</translation>
    </message>
    <message>
        <source>Tools for manual corrections of an image</source>
        <translation>Herramientas para correcciones manuales de una imagen</translation>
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
        <translation>Cortina ID</translation>
    </message>
    <message>
        <source>Curtain TB</source>
        <translation>Cortina AA</translation>
    </message>
    <message>
        <source>Curtain LT</source>
        <translation>Cortina IA</translation>
    </message>
    <message>
        <source>Show difference to original</source>
        <translation>Mostrar diferencia con el original</translation>
    </message>
    <message>
        <source>Show faces</source>
        <translation>Mostrar caras</translation>
    </message>
    <message>
        <source>Show red eyes</source>
        <translation>Mostrar ojos rojos</translation>
    </message>
    <message>
        <source>Mode for comparing original image with enhanced images</source>
        <translation>Modo de comparación de la imagen original con las imágenes mejoradas</translation>
    </message>
    <message>
        <source>Display range for mixed display of original and enhanced image</source>
        <translation>Zona de visualización mixta de la imagen original y la mejorada</translation>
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
        <translation>Parámetros del modo de visualización</translation>
    </message>
</context>
<context>
    <name>CWidgetEnhancementParameters</name>
    <message>
        <source>Default Processing Sequence</source>
        <translation>Secuencia predeterminada</translation>
    </message>
    <message>
        <source>Resize after Enhance (=Default)</source>
        <translation>Redimensionar tras mejorar (=predeterminado)</translation>
    </message>
    <message>
        <source>Resize before Enhance</source>
        <translation>Redimensionar antes de mejorar</translation>
    </message>
    <message>
        <source>Redeye correction first</source>
        <translation>Corrección de ojos rojos primero</translation>
    </message>
    <message>
        <source>No Enhance</source>
        <translation>Sin mejora</translation>
    </message>
    <message>
        <source>Normal Enhance</source>
        <translation>Mejora normal</translation>
    </message>
    <message>
        <source>No Enhance, No Man.Color Corr.</source>
        <translation>Sin mejora, sin corr. manual de color</translation>
    </message>
    <message>
        <source>Normal Enhance, No Man.Col.Corr.</source>
        <translation>Mejora normal, sin corr. man. de color</translation>
    </message>
    <message>
        <source>No Redeye correction</source>
        <translation>Sin corrección de ojos rojos</translation>
    </message>
    <message>
        <source>Redeye corr., Safe Mode</source>
        <translation>Corr. ojos rojos, modo seguro</translation>
    </message>
    <message>
        <source>Redeye corr., Extended Mode</source>
        <translation>Corr. ojos rojos, modo ampliado</translation>
    </message>
    <message>
        <source>No Noise Reduction</source>
        <translation>Sin reducción de ruido</translation>
    </message>
    <message>
        <source>Noise Red., Dynamic Profiling</source>
        <translation>Red. de ruido, perfilado dinámico</translation>
    </message>
    <message>
        <source>Noise Red., No Profiling</source>
        <translation>Red. de ruido, sin perfilado</translation>
    </message>
    <message>
        <source>No Noise Addition</source>
        <translation>Sin adición de ruido</translation>
    </message>
    <message>
        <source>Noise Addition</source>
        <translation>Adición de ruido</translation>
    </message>
    <message>
        <source>Parameter ini files (*.ini);;All Files (*.*)</source>
        <translation>Archivos ini de parámetros (*.ini);;Todos los archivos (*.*)</translation>
    </message>
    <message>
        <source>Enhancement Parameters</source>
        <translation>Parámetros de mejora</translation>
    </message>
    <message>
        <source>Controls if the enhancement of brightness and colors is applied. </source>
        <translation>Controla si se aplica la mejora de brillo y colores. </translation>
    </message>
    <message>
        <source>If checked, images that are detected as artificial (drawings, graphical art, etc) 
 are also enhanced. If unchecked, such images are not enhanced.</source>
        <translation>Si se marca, las imágenes detectadas como artificiales (dibujos, arte gráfico, etc.) 
 también se mejoran. Si no se marca, esas imágenes no se mejoran.</translation>
    </message>
    <message>
        <source>If checked, locally varying sharpening is applied, with strength 
controlled by Sharpening slider of Local Corrections.</source>
        <translation>Si se marca, se aplica un enfoque variable localmente, cuya intensidad 
se controla con el deslizador Nitidez de las correcciones locales.</translation>
    </message>
    <message>
        <source>Controls strength of exposure brightness correction. With a 
smaller value, underexposed images will remain darker.</source>
        <translation>Controla la intensidad de la corrección de brillo de la exposición. Con un 
valor menor, las imágenes subexpuestas quedan más oscuras.</translation>
    </message>
    <message>
        <source>Controls strength of exposure color correction (removal of color casts).
A smaller value will lead to a more cautious removal of color casts.</source>
        <translation>Controla la intensidad de la corrección de color de la exposición (eliminación de dominantes).
Un valor menor elimina las dominantes de color con más cautela.</translation>
    </message>
    <message>
        <source>Controls the strength of local color correction.</source>
        <translation>Controla la intensidad de la corrección local del color.</translation>
    </message>
    <message>
        <source>Controls how strongly bright image areas (highlights) are darkened.
A smaller value leaves highlights brighter than a larger value.</source>
        <translation>Controla cuánto se oscurecen las zonas claras (luces).
Un valor menor deja las luces más claras que un valor mayor.</translation>
    </message>
    <message>
        <source>Controls how strongly dark image areas (shadows) are brightened up.
A smaller value leaves shadows darker, a larger value brightens them up more.</source>
        <translation>Controla cuánto se aclaran las zonas oscuras (sombras).
Un valor menor deja las sombras más oscuras, un valor mayor las aclara más.</translation>
    </message>
    <message>
        <source>Controls the strength of local sharpening (mainly in vegetation areas).</source>
        <translation>Controla la intensidad del enfoque local (sobre todo en zonas de vegetación).</translation>
    </message>
    <message>
        <source>Controls the strength of global sharpening, for instance to adapt output to a 
particular printing device. For adjustment, do not rely on monitor display.</source>
        <translation>Controla la intensidad del enfoque global, por ejemplo para adaptar la salida a una 
impresora concreta. Para ajustarlo, no se fíe de la visualización en pantalla.</translation>
    </message>
    <message>
        <source>Controls the processing sequence, i.e. if resampling is done after or before rest of enhancement (not relevant if resampling is disabled). Default sequence: resampling after enhancement.</source>
        <translation>Controla la secuencia de proceso, es decir, si el remuestreo se hace después o antes del resto de la mejora (sin efecto si el remuestreo está desactivado). Secuencia predeterminada: remuestreo tras la mejora.</translation>
    </message>
    <message>
        <source>Controls if the Red-eye correction is applied or not. Use strength sliders to adjust 
red-eye detection and correction strength. A higher strength value leads to 
more detected and corrected red eyes, but also to more false positives.
Use Safe mode - the Extended Mode is only recommended to force stronger Red-eye 
correction on individual, not ideally corrected images.</source>
        <translation>Controla si se aplica la corrección de ojos rojos. Use los deslizadores de intensidad para ajustar 
la detección y la intensidad de la corrección. Un valor más alto lleva a 
más ojos rojos detectados y corregidos, pero también a más falsos positivos.
Use el modo seguro: el modo ampliado solo se recomienda para forzar una corrección 
más fuerte en imágenes concretas que no quedaron bien corregidas.</translation>
    </message>
    <message>
        <source>Controls if noise reduction is applied on grainy images or not. Use the 
Dynamic Noise Profiling mode for automatic detection of noise strength. The Strength 
slider controls how strongly noise is removed for usual color images. The 
Monochrome strength slider controls noise reduction on images detected as monochrome.</source>
        <translation>Controla si se aplica reducción de ruido a imágenes granuladas. Use el modo 
de perfilado dinámico del ruido para detectar automáticamente su intensidad. El deslizador 
Intensidad controla cuánto ruido se elimina en imágenes de color normales. El 
deslizador de intensidad monocroma controla la reducción de ruido en imágenes detectadas como monocromas.</translation>
    </message>
    <message>
        <source>Controls if noise addition is applied on images or not. The Strength 
slider controls how strongly luminance grain is applied.</source>
        <translation>Controla si se añade ruido a las imágenes. El deslizador 
Intensidad controla cuánto grano de luminancia se añade.</translation>
    </message>
    <message>
        <source>Controls the color hue of the average skin tone. Values larger than 0 will lead 
to a more yellow skin tone, values below 0 will shift the skin tones towards magenta. 
Correction strength is also controlled by Strength slider in this group and will 
be less visible for low strength values. Saturation, Brightness and Contrast of 
average skin tone can also be modified - only recommended for advanced users.</source>
        <translation>Controla el matiz del tono de piel medio. Los valores mayores que 0 dan 
un tono de piel más amarillo, los menores que 0 desplazan los tonos de piel hacia el magenta. 
La intensidad de la corrección también depende del deslizador Intensidad de este grupo y será 
menos visible con intensidades bajas. La saturación, el brillo y el contraste del 
tono de piel medio también pueden modificarse; solo recomendado para usuarios avanzados.</translation>
    </message>
    <message>
        <source>Same function as skin correction group, but for sky color tones. Positive Hue 
values will shift sky color towards blue, negative values towards green.</source>
        <translation>Misma función que el grupo de corrección de piel, pero para los tonos del cielo. Los valores 
de matiz positivos desplazan el color del cielo hacia el azul, los negativos hacia el verde.</translation>
    </message>
    <message>
        <source>Same function as skin correction group, but for vegetation color tones (foliage). 
Positive (negative) Hue values will shift vegetation color towards cyan (yellow).</source>
        <translation>Misma función que el grupo de corrección de piel, pero para los tonos de la vegetación (follaje). 
Los valores de matiz positivos (negativos) desplazan el color de la vegetación hacia el cian (amarillo).</translation>
    </message>
    <message>
        <source>Reset all enhancement parameters to default values.</source>
        <translation>Restablecer todos los parámetros de mejora a los valores predeterminados.</translation>
    </message>
    <message>
        <source>Read enhancement parameter set from text file.</source>
        <translation>Leer el juego de parámetros de mejora desde un archivo de texto.</translation>
    </message>
    <message>
        <source>Save current enhancement parameter set to text file.</source>
        <translation>Guardar el juego de parámetros de mejora actual en un archivo de texto.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>You can select, if you want to reset 
- the enhancement values only or 
- also the global settings and resize settings.</source>
        <translation>Puede elegir si desea restablecer 
- solo los valores de mejora o 
- también la configuración global y la de redimensionado.</translation>
    </message>
    <message>
        <source>Do you want to reset the enhancement values only?</source>
        <translation>¿Desea restablecer solo los valores de mejora?</translation>
    </message>
    <message>
        <source>Do you want to read the enhancement values only?</source>
        <translation>¿Desea leer solo los valores de mejora?</translation>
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
        <translation>Parámetros de mejora</translation>
    </message>
    <message>
        <source>Enh. Art.Images</source>
        <translation>Mejorar imág. artif.</translation>
    </message>
    <message>
        <source>Global Corrections</source>
        <translation>Correcciones globales</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brillo</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>Local Corrections</source>
        <translation>Correcciones locales</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Luces</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>Sombras</translation>
    </message>
    <message>
        <source>Sharpening</source>
        <translation>Nitidez</translation>
    </message>
    <message>
        <source>Face Corrections</source>
        <translation>Correcciones de caras</translation>
    </message>
    <message>
        <source>Face Strength</source>
        <translation>Intensidad caras</translation>
    </message>
    <message>
        <source>Skin tone</source>
        <translation>Tono de piel</translation>
    </message>
    <message>
        <source>Add flash</source>
        <translation>Añadir flash</translation>
    </message>
    <message>
        <source>Glob. Sharp.</source>
        <translation>Nitidez glob.</translation>
    </message>
    <message>
        <source>Redeye Correction</source>
        <translation>Corrección de ojos rojos</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Eye Strength</source>
        <translation>Intensidad ojos</translation>
    </message>
    <message>
        <source>Noise Reduction</source>
        <translation>Reducción de ruido</translation>
    </message>
    <message>
        <source>Monochr.Str.</source>
        <translation>Int. monocr.</translation>
    </message>
    <message>
        <source>Local Sharpening</source>
        <translation>Enfoque local</translation>
    </message>
    <message>
        <source>Local Skin Corrections</source>
        <translation>Correcciones locales de piel</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Matiz</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturación</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Local Sky Corrections</source>
        <translation>Correcciones locales del cielo</translation>
    </message>
    <message>
        <source>Local Vegetation Corrections</source>
        <translation>Correcciones locales de vegetación</translation>
    </message>
    <message>
        <source>Noise Addition</source>
        <translation>Adición de ruido</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>Predeterminados</translation>
    </message>
    <message>
        <source>Load ...</source>
        <translation>Cargar ...</translation>
    </message>
    <message>
        <source>Save ...</source>
        <translation>Guardar ...</translation>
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
        <translation>Resultados de la mejora de imagen</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>text</source>
        <translation>texto</translation>
    </message>
</context>
<context>
    <name>CWidgetImageNavigator</name>
    <message>
        <source>Display the image in the real size (1 image pixel = 1 display pixel)</source>
        <translation>Mostrar la imagen a tamaño real (1 píxel de imagen = 1 píxel de pantalla)</translation>
    </message>
    <message>
        <source>Fill the available display space with the image (part of the image might be cut)</source>
        <translation>Llenar el espacio de visualización disponible con la imagen (puede recortarse parte de la imagen)</translation>
    </message>
    <message>
        <source>Fit the image into the available display space (nothing is cut)</source>
        <translation>Ajustar la imagen al espacio de visualización disponible (no se recorta nada)</translation>
    </message>
    <message>
        <source>Show/Edit the zooming state (100% = real size, 1 image pixel = 1 display pixel)</source>
        <translation>Mostrar/editar el nivel de zoom (100% = tamaño real, 1 píxel de imagen = 1 píxel de pantalla)</translation>
    </message>
    <message>
        <source>Switch display mode for images with alpha channel</source>
        <translation>Cambiar el modo de visualización de imágenes con canal alfa</translation>
    </message>
    <message>
        <source>Show the zooming state (100% = real size, 1 image pixel = 1 display pixel)</source>
        <translation>Mostrar el nivel de zoom (100% = tamaño real, 1 píxel de imagen = 1 píxel de pantalla)</translation>
    </message>
    <message>
        <source>Display the size of the image in pixels</source>
        <translation>Mostrar el tamaño de la imagen en píxeles</translation>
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
        <translation>Navegador de imagen</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Llenar</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajustar</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Alpha ch.disp.</source>
        <translation>Vis. canal alfa</translation>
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
        <translation>Tecla de acceso rápido</translation>
    </message>
    <message>
        <source>Add Red</source>
        <translation>Añadir rojo</translation>
    </message>
    <message>
        <source>Add Green</source>
        <translation>Añadir verde</translation>
    </message>
    <message>
        <source>Add Blue</source>
        <translation>Añadir azul</translation>
    </message>
    <message>
        <source>Add Cyan</source>
        <translation>Añadir cian</translation>
    </message>
    <message>
        <source>Add Magenta</source>
        <translation>Añadir magenta</translation>
    </message>
    <message>
        <source>Add Yellow</source>
        <translation>Añadir amarillo</translation>
    </message>
    <message>
        <source>Increase Brightness</source>
        <translation>Aumentar brillo</translation>
    </message>
    <message>
        <source>Arrow Up</source>
        <translation>Flecha arriba</translation>
    </message>
    <message>
        <source>Reduce Brightness</source>
        <translation>Reducir brillo</translation>
    </message>
    <message>
        <source>Arrow Down</source>
        <translation>Flecha abajo</translation>
    </message>
    <message>
        <source>Increase Contrast</source>
        <translation>Aumentar contraste</translation>
    </message>
    <message>
        <source>Reduce Contrast</source>
        <translation>Reducir contraste</translation>
    </message>
    <message>
        <source>Increase Saturation</source>
        <translation>Aumentar saturación</translation>
    </message>
    <message>
        <source>Reduce Saturation</source>
        <translation>Reducir saturación</translation>
    </message>
    <message>
        <source>Brighten up dark areas more</source>
        <translation>Aclarar más las zonas oscuras</translation>
    </message>
    <message>
        <source>Brighten up dark areas less</source>
        <translation>Aclarar menos las zonas oscuras</translation>
    </message>
    <message>
        <source>Toggle to convert image to neutral monochrome (black and white) or back to color. </source>
        <translation>Alternar para convertir la imagen a monocromo neutro (blanco y negro) o volver al color. </translation>
    </message>
    <message>
        <source>Toggle to convert image to toned (sepia-like) monochrome or back to color.</source>
        <translation>Alternar para convertir la imagen a monocromo virado (tipo sepia) o volver al color.</translation>
    </message>
    <message>
        <source>The applied monochrome tone can be modified in the Configuration-Settings menu.</source>
        <translation>El tono monocromo aplicado puede modificarse en el menú Configuración-Ajustes.</translation>
    </message>
    <message>
        <source>Reset the manual correction parameters to 0</source>
        <translation>Restablecer a 0 los parámetros de corrección manual</translation>
    </message>
    <message>
        <source>Undo (Ctrl + Z)</source>
        <translation>Deshacer (Ctrl + Z)</translation>
    </message>
    <message>
        <source>Enhance the image with the current manual corrections</source>
        <translation>Mejorar la imagen con las correcciones manuales actuales</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Intro</translation>
    </message>
    <message>
        <source>Original image without any corrections</source>
        <translation>Imagen original sin ninguna corrección</translation>
    </message>
    <message>
        <source>Preview of image, enhanced and with applied manual corrections</source>
        <translation>Vista previa de la imagen, mejorada y con las correcciones manuales aplicadas</translation>
    </message>
    <message>
        <source>Special Corrections</source>
        <translation>Correcciones especiales</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>BW</source>
        <translation>B/N</translation>
    </message>
    <message>
        <source>Sep.</source>
        <translation>Sep.</translation>
    </message>
    <message>
        <source>Manual Correction</source>
        <translation>Corrección manual</translation>
    </message>
    <message>
        <source>This image has not been enhanced without manual correction.
This first time the image will be enhanced without manual correction.</source>
        <translation>Esta imagen aún no se ha mejorado sin corrección manual.
Esta primera vez la imagen se mejorará sin corrección manual.</translation>
    </message>
    <message>
        <source>Manual correction limit (stronger manual corrections are not possible)</source>
        <translation>Límite de corrección manual (no son posibles correcciones manuales más fuertes)</translation>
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
        <translation>Correcciones manuales</translation>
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
        <translation>Bri+</translation>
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
        <translation>Y</translation>
    </message>
    <message>
        <source>Br-</source>
        <translation>Bri-</translation>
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
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>Enhance</source>
        <translation>Mejorar</translation>
    </message>
    <message>
        <source>R:00, B:00, G:00...</source>
        <translation>R:00, B:00, G:00...</translation>
    </message>
    <message>
        <source>Special Corrections</source>
        <translation>Correcciones especiales</translation>
    </message>
    <message>
        <source>Shad+</source>
        <translation>Somb+</translation>
    </message>
    <message>
        <source>Shad-</source>
        <translation>Somb-</translation>
    </message>
    <message>
        <source>BW</source>
        <translation>B/N</translation>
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
        <translation>Info imagen original</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Archivo:</translation>
    </message>
    <message>
        <source>text</source>
        <translation>texto</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Tamaño:</translation>
    </message>
    <message>
        <source>Profile:</source>
        <translation>Perfil:</translation>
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
        <translation>Info del proceso</translation>
    </message>
    <message>
        <source>text</source>
        <translation>texto</translation>
    </message>
</context>
<context>
    <name>CWidgetResizeCropping</name>
    <message>
        <source>Check this to modify image size of enhanced image (resampling and cropping).</source>
        <translation>Marque esta casilla para modificar el tamaño de la imagen mejorada (remuestreo y recorte).</translation>
    </message>
    <message>
        <source>Specify the factor, the image will be resized (1.0 =  same size)</source>
        <translation>Indique el factor de redimensionado de la imagen (1.0 = mismo tamaño)</translation>
    </message>
    <message>
        <source>Define the width/height of the output image in pixel</source>
        <translation>Definir la anchura/altura de la imagen de salida en píxeles</translation>
    </message>
    <message>
        <source>Define the mode for specifying the resize data</source>
        <translation>Definir el modo de indicar los datos de redimensionado</translation>
    </message>
    <message>
        <source>Define the method for resampling</source>
        <translation>Definir el método de remuestreo</translation>
    </message>
    <message>
        <source>Check this for being able to crop the image. After range has been selected, 
press Enhance to crop the image.</source>
        <translation>Marque esta casilla para poder recortar la imagen. Tras seleccionar la zona, 
pulse Mejorar para recortar la imagen.</translation>
    </message>
    <message>
        <source>draw the section to be cropped</source>
        <translation>dibujar la zona a recortar</translation>
    </message>
    <message>
        <source>pixel coordinates of the cropped section</source>
        <translation>coordenadas en píxeles de la zona recortada</translation>
    </message>
    <message>
        <source>Resampling Factor</source>
        <translation>Factor de remuestreo</translation>
    </message>
    <message>
        <source>Small Side [Pixel]</source>
        <translation>Lado menor [píxeles]</translation>
    </message>
    <message>
        <source>Image Width [Pixel]</source>
        <translation>Anchura de imagen [píxeles]</translation>
    </message>
    <message>
        <source>Image Height [Pixel]</source>
        <translation>Altura de imagen [píxeles]</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Bicubic</source>
        <translation>Bicúbico</translation>
    </message>
    <message>
        <source>Biquadratic</source>
        <translation>Bicuadrático</translation>
    </message>
    <message>
        <source>Bilinear</source>
        <translation>Bilineal</translation>
    </message>
    <message>
        <source>Nearest Neighbor</source>
        <translation>Vecino más próximo</translation>
    </message>
    <message>
        <source>Area selectable with mouse</source>
        <translation>Zona seleccionable con el ratón</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Output pixel size small side</source>
        <translation>Tamaño de salida del lado menor en píxeles</translation>
    </message>
    <message>
        <source>Output pixel width</source>
        <translation>Anchura de salida en píxeles</translation>
    </message>
    <message>
        <source>Output pixel height</source>
        <translation>Altura de salida en píxeles</translation>
    </message>
    <message>
        <source>Output image width %1, height %2, %3 MPixel</source>
        <translation>Imagen de salida: anchura %1, altura %2, %3 MPíxel</translation>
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
        <translation>Opciones de redimensionado</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modo</translation>
    </message>
    <message>
        <source>Output pixel size</source>
        <translation>Tamaño de salida en píxeles</translation>
    </message>
    <message>
        <source>Resize factor</source>
        <translation>Factor de redimensionado</translation>
    </message>
    <message>
        <source>Resampling method</source>
        <translation>Método de remuestreo</translation>
    </message>
    <message>
        <source>Cropping Options</source>
        <translation>Opciones de recorte</translation>
    </message>
    <message>
        <source>Cropping Coordinates</source>
        <translation>Coordenadas de recorte</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Izquierda</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Arriba</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Derecha</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Abajo</translation>
    </message>
    <message>
        <source>Select Area...</source>
        <translation>Seleccionar zona...</translation>
    </message>
    <message>
        <source>Resized image size</source>
        <translation>Tamaño de la imagen redimensionada</translation>
    </message>
</context>
<context>
    <name>LibraryTexts</name>
    <message>
        <source>Analysing the image</source>
        <translation>Análisis de la imagen</translation>
    </message>
    <message>
        <source>Running the correction steps</source>
        <translation>Ejecución de los pasos de corrección</translation>
    </message>
    <message>
        <source>Setting the parameters</source>
        <translation>Ajuste de los parámetros</translation>
    </message>
    <message>
        <source>Reading the parameters</source>
        <translation>Lectura de los parámetros</translation>
    </message>
    <message>
        <source>Loading the parameter file</source>
        <translation>Carga del archivo de parámetros</translation>
    </message>
    <message>
        <source>Saving the parameter file</source>
        <translation>Guardado del archivo de parámetros</translation>
    </message>
    <message>
        <source>Correcting the red-eye region</source>
        <translation>Corrección de la zona de ojos rojos</translation>
    </message>
    <message>
        <source>Finishing the red-eye correction</source>
        <translation>Finalización de la corrección de ojos rojos</translation>
    </message>
    <message>
        <source>image record missing</source>
        <translation>falta el registro de imagen</translation>
    </message>
    <message>
        <source>pixel data missing</source>
        <translation>faltan los datos de píxeles</translation>
    </message>
    <message>
        <source>destination image record missing</source>
        <translation>falta el registro de la imagen de destino</translation>
    </message>
    <message>
        <source>destination pixel data missing</source>
        <translation>faltan los datos de píxeles de la imagen de destino</translation>
    </message>
    <message>
        <source>image already processed</source>
        <translation>imagen ya procesada</translation>
    </message>
    <message>
        <source>geometry set-up failed</source>
        <translation>falló la configuración de la geometría</translation>
    </message>
    <message>
        <source>crop rectangle not inside the image</source>
        <translation>el rectángulo de recorte no está dentro de la imagen</translation>
    </message>
    <message>
        <source>monochrome analysis failed</source>
        <translation>falló el análisis monocromo</translation>
    </message>
    <message>
        <source>face detection failed</source>
        <translation>falló la detección de caras</translation>
    </message>
    <message>
        <source>interleave differs</source>
        <translation>el entrelazado es distinto</translation>
    </message>
    <message>
        <source>colour order does not fit</source>
        <translation>el orden de colores no es adecuado</translation>
    </message>
    <message>
        <source>colour-management set-up failed, code</source>
        <translation>falló la configuración de la gestión del color, código</translation>
    </message>
    <message>
        <source>internal failure</source>
        <translation>error interno</translation>
    </message>
    <message>
        <source>no red-eye analysis for this image</source>
        <translation>no hay análisis de ojos rojos para esta imagen</translation>
    </message>
    <message>
        <source>no red-eye analysis, the flash did not fire</source>
        <translation>no hay análisis de ojos rojos, el flash no se disparó</translation>
    </message>
    <message>
        <source>red-eye region missing</source>
        <translation>falta la zona de ojos rojos</translation>
    </message>
    <message>
        <source>red-eye correction failed</source>
        <translation>falló la corrección de ojos rojos</translation>
    </message>
    <message>
        <source>red-eye detection failed</source>
        <translation>falló la detección de ojos rojos</translation>
    </message>
    <message>
        <source>colour lookup table step failed</source>
        <translation>falló el paso de la tabla de consulta de colores</translation>
    </message>
    <message>
        <source>error</source>
        <translation>error</translation>
    </message>
    <message>
        <source>enhancement analysis failed</source>
        <translation>falló el análisis para la mejora</translation>
    </message>
    <message>
        <source>noise reduction</source>
        <translation>reducción de ruido</translation>
    </message>
    <message>
        <source>local sharpening failed</source>
        <translation>falló el enfoque local</translation>
    </message>
    <message>
        <source>step failed</source>
        <translation>falló el paso</translation>
    </message>
    <message>
        <source>resize failed</source>
        <translation>falló el cambio de tamaño</translation>
    </message>
    <message>
        <source>parameter record missing</source>
        <translation>falta el registro de parámetros</translation>
    </message>
    <message>
        <source>file name missing</source>
        <translation>falta el nombre del archivo</translation>
    </message>
    <message>
        <source>parameter file could not be read</source>
        <translation>no se pudo leer el archivo de parámetros</translation>
    </message>
    <message>
        <source>parameter file could not be written</source>
        <translation>no se pudo escribir el archivo de parámetros</translation>
    </message>
    <message>
        <source>parameters could not be fetched</source>
        <translation>no se pudieron obtener los parámetros</translation>
    </message>
    <message>
        <source>colour order</source>
        <translation>orden de colores</translation>
    </message>
    <message>
        <source>not usable with this interleave</source>
        <translation>no utilizable con este entrelazado</translation>
    </message>
    <message>
        <source>output colour transform failed</source>
        <translation>falló la transformación de color de salida</translation>
    </message>
</context>
<context>
    <name>ZiridaViewer</name>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>English language selected.</source>
        <extracomment>Confirms the chosen language; each translation names its own language.</extracomment>
        <translation>Idioma español seleccionado.</translation>
    </message>
    <message>
        <source>At any time, you can switch the language in the menu &apos;Configuration&apos; -&gt; &apos;Change language&apos;.</source>
        <translation>Puede cambiar el idioma en cualquier momento en el menú &apos;Configuración&apos; -&gt; &apos;Cambiar idioma&apos;.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Hecho</translation>
    </message>
    <message>
        <source>Initialize Enhancement</source>
        <translation>Inicializar la mejora</translation>
    </message>
    <message>
        <source>Read ParameterSet INI-File</source>
        <translation>Leer el archivo INI del juego de parámetros</translation>
    </message>
    <message>
        <source>INI-File:%1, containing the enhancement parameters, could not be opened.</source>
        <translation>No se pudo abrir el archivo INI %1 con los parámetros de mejora.</translation>
    </message>
    <message>
        <source>Open Homepage</source>
        <translation>Abrir página web</translation>
    </message>
    <message>
        <source>Could not open web browser.
To visit our homepage, go to 
%1</source>
        <translation>No se pudo abrir el navegador web.
Para visitar nuestra página web, vaya a 
%1</translation>
    </message>
    <message>
        <source>Support request ZIRIDA image enhancement</source>
        <translation>Solicitud de soporte ZIRIDA mejora de imagen</translation>
    </message>
    <message>
        <source>Please type your problem description here. If necessary, you may attach an image file.</source>
        <translation>Describa aquí su problema. Si es necesario, puede adjuntar un archivo de imagen.</translation>
    </message>
    <message>
        <source>Support Info (do not remove)</source>
        <translation>Info de soporte (no eliminar)</translation>
    </message>
    <message>
        <source>Send Support Email</source>
        <translation>Enviar correo de soporte</translation>
    </message>
    <message>
        <source>Could not open email client.
Please email your support request to 
%1</source>
        <translation>No se pudo abrir el cliente de correo.
Envíe su solicitud de soporte por correo a 
%1</translation>
    </message>
    <message>
        <source>Stop Batch</source>
        <translation>Detener lote</translation>
    </message>
    <message>
        <source>Select Images......</source>
        <translation>Seleccionar imágenes......</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Todos los archivos (*.*)</translation>
    </message>
    <message>
        <source>Start Process Batch...</source>
        <translation>Iniciar procesamiento por lotes...</translation>
    </message>
    <message>
        <source>Process Batch...</source>
        <translation>Procesar lote...</translation>
    </message>
    <message>
        <source>Could not open image list
%1
Select other text filelist or multiple image files</source>
        <translation>No se pudo abrir la lista de imágenes
%1
Seleccione otra lista de texto o varios archivos de imagen</translation>
    </message>
    <message>
        <source>Start BatchProcessing</source>
        <translation>Iniciar procesamiento por lotes</translation>
    </message>
    <message>
        <source>FAILED: %1</source>
        <translation>FALLIDO: %1</translation>
    </message>
    <message>
        <source>Opening image %1/%2...</source>
        <translation>Abriendo imagen %1/%2...</translation>
    </message>
    <message>
        <source>Processing image %1/%2...</source>
        <translation>Procesando imagen %1/%2...</translation>
    </message>
    <message>
        <source>Batch-Processing aborted by user</source>
        <translation>Procesamiento por lotes cancelado por el usuario</translation>
    </message>
    <message>
        <source>Batch-Processing successfully done</source>
        <translation>Procesamiento por lotes terminado correctamente</translation>
    </message>
    <message>
        <source>Batch-Processing done, not all images processed correctly</source>
        <translation>Procesamiento por lotes terminado, algunas imágenes fallaron</translation>
    </message>
    <message>
        <source>Enhanced images are not saved!</source>
        <translation>¡Las imágenes mejoradas no se guardan!</translation>
    </message>
    <message>
        <source>Stop RER</source>
        <translation>Detener COR</translation>
    </message>
    <message>
        <source>Start RER</source>
        <translation>Iniciar COR</translation>
    </message>
    <message>
        <source>Show Enhanced</source>
        <translation>Mostrar mejorada</translation>
    </message>
    <message>
        <source>Show Original</source>
        <translation>Mostrar original</translation>
    </message>
    <message>
        <source>Manual Correction</source>
        <translation>Corrección manual</translation>
    </message>
    <message>
        <source>ZIRIDA Viewer</source>
        <translation>ZIRIDA Viewer</translation>
    </message>
    <message>
        <source>To use this display mode, please activate face detection 
</source>
        <translation>Para usar este modo de visualización, active la detección de caras 
</translation>
    </message>
    <message>
        <source>in the enhancement parameter settings.</source>
        <translation>en la configuración de los parámetros de mejora.</translation>
    </message>
    <message>
        <source>To use this display mode, please activate redeye detection 
</source>
        <translation>Para usar este modo de visualización, active la detección de ojos rojos 
</translation>
    </message>
    <message>
        <source>Difference to original can only be displayed, </source>
        <translation>La diferencia con el original solo puede mostrarse </translation>
    </message>
    <message>
        <source>Curtain display modes can only be displayed, </source>
        <translation>Los modos de cortina solo pueden mostrarse </translation>
    </message>
    <message>
        <source>if enhanced image 
has not been resized or cropped.
</source>
        <translation>si la imagen mejorada 
no se ha redimensionado ni recortado.
</translation>
    </message>
    <message>
        <source>To use this display mode, switch off resize mode.</source>
        <translation>Para usar este modo de visualización, desactive el redimensionado.</translation>
    </message>
    <message>
        <source>if image is displayed in Fit-Mode.
</source>
        <translation>si la imagen se muestra en modo Ajustar.
</translation>
    </message>
    <message>
        <source>To use this display mode, switch to Fit-Mode.</source>
        <translation>Para usar este modo de visualización, cambie al modo Ajustar.</translation>
    </message>
    <message>
        <source>RGB data shown with Alpha channel</source>
        <translation>Datos RGB mostrados con canal alfa</translation>
    </message>
    <message>
        <source>RGB data shown without Alpha channel</source>
        <translation>Datos RGB mostrados sin canal alfa</translation>
    </message>
    <message>
        <source>Only Alpha channel shown</source>
        <translation>Solo se muestra el canal alfa</translation>
    </message>
    <message>
        <source>Original Image</source>
        <translation>Imagen original</translation>
    </message>
    <message>
        <source>Enhanced Image on left side</source>
        <translation>Imagen mejorada a la izquierda</translation>
    </message>
    <message>
        <source>Enhanced Image in top part</source>
        <translation>Imagen mejorada en la parte superior</translation>
    </message>
    <message>
        <source>Enhanced Image in bottom left part</source>
        <translation>Imagen mejorada en la parte inferior izquierda</translation>
    </message>
    <message>
        <source>Diff.Enh - Orig.Image</source>
        <translation>Dif. mejorada - imagen orig.</translation>
    </message>
    <message>
        <source>Enhanced Image</source>
        <translation>Imagen mejorada</translation>
    </message>
    <message>
        <source>Enhancing Image...</source>
        <translation>Mejorando imagen...</translation>
    </message>
    <message>
        <source>Enhance Image</source>
        <translation>Mejorar imagen</translation>
    </message>
    <message>
        <source>Select and open an image</source>
        <translation>Seleccionar y abrir una imagen</translation>
    </message>
    <message>
        <source>Save modifications in image</source>
        <translation>Guardar las modificaciones de la imagen</translation>
    </message>
    <message>
        <source>Exit program</source>
        <translation>Salir del programa</translation>
    </message>
    <message>
        <source>Enter the single image processing mode</source>
        <translation>Entrar en el modo de procesamiento de una sola imagen</translation>
    </message>
    <message>
        <source>Enter the batch processing mode</source>
        <translation>Entrar en el modo de procesamiento por lotes</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the original image info and enhancement info</source>
        <translation>Mostrar/ocultar la información de la imagen original y de la mejora</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the image thumbnails</source>
        <translation>Mostrar/ocultar las miniaturas</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the left tab</source>
        <translation>Mostrar/ocultar la pestaña izquierda</translation>
    </message>
    <message>
        <source>Toggle between show/hide of the right tab</source>
        <translation>Mostrar/ocultar la pestaña derecha</translation>
    </message>
    <message>
        <source>Open dialog for defining the configuration data of the ZIRIDA Viewer</source>
        <translation>Abrir el diálogo para definir la configuración de ZIRIDA Viewer</translation>
    </message>
    <message>
        <source>Change to the English language</source>
        <translation>Cambiar al idioma inglés</translation>
    </message>
    <message>
        <source>Change to the German language</source>
        <translation>Cambiar al idioma alemán</translation>
    </message>
    <message>
        <source>Change to the French language</source>
        <translation>Cambiar al idioma francés</translation>
    </message>
    <message>
        <source>Change to the Spanish language</source>
        <translation>Cambiar al idioma español</translation>
    </message>
    <message>
        <source>Load image</source>
        <translation>Cargar imagen</translation>
    </message>
    <message>
        <source>Load previous image in directory</source>
        <translation>Cargar la imagen anterior de la carpeta</translation>
    </message>
    <message>
        <source>Arrow left</source>
        <translation>Flecha izquierda</translation>
    </message>
    <message>
        <source>Load next image in directory</source>
        <translation>Cargar la imagen siguiente de la carpeta</translation>
    </message>
    <message>
        <source>Arrow right</source>
        <translation>Flecha derecha</translation>
    </message>
    <message>
        <source>Enhance loaded image</source>
        <translation>Mejorar la imagen cargada</translation>
    </message>
    <message>
        <source>Open mode for removing red-eyes interactively.
Rest of enhancement will be done according to 
current enhancement parameter settings.</source>
        <translation>Abrir el modo de eliminación interactiva de ojos rojos.
El resto de la mejora se hará según la 
configuración actual de los parámetros de mejora.</translation>
    </message>
    <message>
        <source>Save enhanced image depending on the global settings</source>
        <translation>Guardar la imagen mejorada según la configuración global</translation>
    </message>
    <message>
        <source>Toggle between original image and enhanced images</source>
        <translation>Alternar entre la imagen original y las imágenes mejoradas</translation>
    </message>
    <message>
        <source>Display previous enhanced version of image</source>
        <translation>Mostrar la versión mejorada anterior de la imagen</translation>
    </message>
    <message>
        <source>Display next enhanced version of image</source>
        <translation>Mostrar la versión mejorada siguiente de la imagen</translation>
    </message>
    <message>
        <source>Displays visibility mode of alpha channel (change mode in Image Navigator)</source>
        <translation>Muestra el modo de visibilidad del canal alfa (cambie el modo en el Navegador de imagen)</translation>
    </message>
    <message>
        <source>Opening Image...</source>
        <translation>Abriendo imagen...</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Abrir imagen</translation>
    </message>
    <message>
        <source>Error opening image
%1</source>
        <translation>Error al abrir la imagen
%1</translation>
    </message>
    <message>
        <source>File name too long: %1</source>
        <translation>Nombre de archivo demasiado largo: %1</translation>
    </message>
    <message>
        <source>Image already enhanced by ZIRIDA, it will not be enhanced.</source>
        <translation>Imagen ya mejorada por ZIRIDA, no se mejorará.</translation>
    </message>
    <message>
        <source>This image appears to have been already enhanced by ZIRIDA!
Do you really want to allow enhancing the image a second time?

Click YES if you are sure you need to enhance the image
a second time (generally not recommended).
If NO is clicked (recommended), enhancing the image will
not be possible and generate an error message.</source>
        <translation>¡Esta imagen parece haber sido mejorada ya por ZIRIDA!
¿Desea realmente permitir mejorar la imagen una segunda vez?

Pulse SÍ si está seguro de que necesita mejorar la imagen
una segunda vez (en general no recomendado).
Si pulsa NO (recomendado), no será posible mejorar
la imagen y se generará un mensaje de error.</translation>
    </message>
    <message>
        <source>When a new image is opened, do you want to keep the non-zero manual correction settings for R, G, B, brightness, contrast and saturation</source>
        <translation>Al abrir una imagen nueva, ¿desea mantener los valores de corrección manual distintos de cero para R, G, B, brillo, contraste y saturación</translation>
    </message>
    <message>
        <source>currently</source>
        <translation>actualmente</translation>
    </message>
    <message>
        <source>Select &apos;No&apos; (default) to reset them to 0, &apos;Yes&apos; to keep the
current manual correction settings.</source>
        <translation>Elija &apos;No&apos; (predeterminado) para restablecerlos a 0, &apos;Sí&apos; para mantener
los valores actuales de corrección manual.</translation>
    </message>
    <message>
        <source>Non-zero manual correction settings for R,G,B, brightness,
contrast and saturation will be preserved (not reset to 0)
when new images are opened.</source>
        <translation>Los valores de corrección manual distintos de cero para R, G, B, brillo,
contraste y saturación se mantendrán (no se restablecen a 0)
al abrir imágenes nuevas.</translation>
    </message>
    <message>
        <source>Manual correction settings for R,G,B, brightness,
contrast and saturation will be reset to 0
when new images are opened.</source>
        <translation>Los valores de corrección manual para R, G, B, brillo,
contraste y saturación se restablecerán a 0
al abrir imágenes nuevas.</translation>
    </message>
    <message>
        <source>Size: %1x%2 Pixel, %3 MPixel</source>
        <translation>Tamaño: %1x%2 píxeles, %3 MPíxel</translation>
    </message>
    <message>
        <source>%1x%2 Pixel, %3 MPixel</source>
        <translation>%1x%2 píxeles, %3 MPíxel</translation>
    </message>
    <message>
        <source>
Alpha Channel available</source>
        <translation>
Canal alfa disponible</translation>
    </message>
    <message>
        <source>No Image metadata available</source>
        <translation>No hay metadatos de imagen disponibles</translation>
    </message>
    <message>
        <source>Available image metadata: </source>
        <translation>Metadatos de imagen disponibles: </translation>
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
        <translation>Tamaño: %1 píxeles</translation>
    </message>
    <message>
        <source>%1 Px</source>
        <translation>%1 px</translation>
    </message>
    <message>
        <source>Not supported image format, image cannot be opened</source>
        <translation>Formato de imagen no admitido, la imagen no se puede abrir</translation>
    </message>
    <message>
        <source>Interactive Red Eye Reduction</source>
        <translation>Reducción interactiva de ojos rojos</translation>
    </message>
    <message>
        <source>Starting Interactive RedEye reduction mode...</source>
        <translation>Iniciando el modo de reducción interactiva de ojos rojos...</translation>
    </message>
    <message>
        <source>RedEye detection</source>
        <translation>Detección de ojos rojos</translation>
    </message>
    <message>
        <source>Exif flash tag (%1) indicates that flash did NOT fire! Force RE analysis anyway?</source>
        <translation>La etiqueta Exif del flash (%1) indica que el flash NO se disparó. ¿Forzar igualmente el análisis de ojos rojos?</translation>
    </message>
    <message>
        <source>Redeye analysis aborted on this image.</source>
        <translation>Análisis de ojos rojos cancelado en esta imagen.</translation>
    </message>
    <message>
        <source>Select rectangle or point for redeye correction
(Undo with right-click on image frame.)</source>
        <translation>Seleccione un rectángulo o un punto para la corrección de ojos rojos
(Deshacer con clic derecho en el marco de la imagen.)</translation>
    </message>
    <message>
        <source>RedEye Reduction mode</source>
        <translation>Modo de reducción de ojos rojos</translation>
    </message>
    <message>
        <source>Starting RedEye Reduction mode FAILED</source>
        <translation>FALLÓ el inicio del modo de reducción de ojos rojos</translation>
    </message>
    <message>
        <source>RedEye Reduction mode left</source>
        <translation>Se salió del modo de reducción de ojos rojos</translation>
    </message>
    <message>
        <source>Jpg files</source>
        <translation>Archivos JPG</translation>
    </message>
    <message>
        <source>Tif files</source>
        <translation>Archivos TIF</translation>
    </message>
    <message>
        <source>Bmp files</source>
        <translation>Archivos BMP</translation>
    </message>
    <message>
        <source>Png files</source>
        <translation>Archivos PNG</translation>
    </message>
    <message>
        <source>Image files</source>
        <translation>Archivos de imagen</translation>
    </message>
    <message>
        <source>Image text files</source>
        <translation>Archivos de texto de imágenes</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Guardar imagen</translation>
    </message>
    <message>
        <source>File already exists, it will not be overwritten.</source>
        <translation>El archivo ya existe, no se sobrescribirá.</translation>
    </message>
    <message>
        <source>Image will not be saved, as chosen filename 
%1
 is identical to original filename.
 Change default extension or select different destination path.</source>
        <translation>La imagen no se guardará, porque el nombre de archivo elegido 
%1
 es idéntico al nombre del original.
 Cambie la extensión predeterminada o elija otra ruta de destino.</translation>
    </message>
    <message>
        <source>Image will not be saved, as chosen filename
%1
leads to the open image
%2
and would replace it.
Change default extension or select different destination path.</source>
        <translation>La imagen no se guardará, porque el nombre de archivo elegido
%1
lleva a la imagen abierta
%2
y la reemplazaría.
Cambie la extensión predeterminada o elija otra ruta de destino.</translation>
    </message>
    <message>
        <source>Top value cannot be greater than bottom value
</source>
        <translation>El valor superior no puede ser mayor que el inferior
</translation>
    </message>
    <message>
        <source>Left value cannot be greater than right value
</source>
        <translation>El valor izquierdo no puede ser mayor que el derecho
</translation>
    </message>
    <message>
        <source>Maximum value for Bottom is %1 (height - 1)
</source>
        <translation>El valor máximo de Abajo es %1 (altura - 1)
</translation>
    </message>
    <message>
        <source>Maximum value for Top is %1 (height - 1)
</source>
        <translation>El valor máximo de Arriba es %1 (altura - 1)
</translation>
    </message>
    <message>
        <source>Maximum value for Right is %1 (width - 1)
</source>
        <translation>El valor máximo de Derecha es %1 (anchura - 1)
</translation>
    </message>
    <message>
        <source>Maximum value for Left is %1 (width - 1)
</source>
        <translation>El valor máximo de Izquierda es %1 (anchura - 1)
</translation>
    </message>
    <message>
        <source>Checking Resize parameter</source>
        <translation>Comprobando los parámetros de redimensionado</translation>
    </message>
    <message>
        <source>Do you want to save the non-zero manual correction values</source>
        <translation>¿Desea guardar los valores de corrección manual distintos de cero</translation>
    </message>
    <message>
        <source>as global R,G,B, brightness, contrast and saturation values</source>
        <translation>como valores globales de R, G, B, brillo, contraste y saturación</translation>
    </message>
    <message>
        <source>in the ini-file</source>
        <translation>en el archivo ini</translation>
    </message>
    <message>
        <source>Click No for 0 default values.</source>
        <translation>Pulse No para los valores predeterminados 0.</translation>
    </message>
    <message>
        <source>By default, non-zero manual correction settings for R,G,B, brightness, contrast and saturation will NOT be stored in parameter ini files.</source>
        <translation>De forma predeterminada, los valores de corrección manual distintos de cero para R, G, B, brillo, contraste y saturación NO se guardan en los archivos ini de parámetros.</translation>
    </message>
    <message>
        <source>However, non-zero manual corrections can be saved as global parameters if specifically requested when saving ini files.</source>
        <translation>No obstante, pueden guardarse como parámetros globales si se solicita expresamente al guardar los archivos ini.</translation>
    </message>
    <message>
        <source>The facial landmark network could not be loaded: faces were found, but not their eyes, so red eyes are not corrected.</source>
        <translation>No se ha podido cargar la red de puntos faciales: se han encontrado caras, pero no sus ojos, por lo que los ojos rojos no se corrigen.</translation>
    </message>
    <message>
        <source>The network&apos;s model files belong in the program&apos;s data folder; the environment variable ZIRIDA_DATA_DIR can name another folder.</source>
        <translation>Los archivos de modelo de la red van en la carpeta de datos del programa; la variable de entorno ZIRIDA_DATA_DIR puede indicar otra carpeta.</translation>
    </message>
    <message>
        <source>Saving Image...</source>
        <translation>Guardando imagen...</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Todos los archivos</translation>
    </message>
    <message>
        <source>Hide the image / enhancement info</source>
        <translation>Ocultar la información de imagen / mejora</translation>
    </message>
    <message>
        <source>Show the image / enhancement info</source>
        <translation>Mostrar la información de imagen / mejora</translation>
    </message>
    <message>
        <source>Hide the image thumbnails</source>
        <translation>Ocultar las miniaturas</translation>
    </message>
    <message>
        <source>Show the image thumbnails</source>
        <translation>Mostrar las miniaturas</translation>
    </message>
    <message>
        <source>Hide the left tab (enhancement parameters, ...)</source>
        <translation>Ocultar la pestaña izquierda (parámetros de mejora, ...)</translation>
    </message>
    <message>
        <source>Show the left tab (enhancement parameters, ...)</source>
        <translation>Mostrar la pestaña izquierda (parámetros de mejora, ...)</translation>
    </message>
    <message>
        <source>Hide the right tab (...)</source>
        <translation>Ocultar la pestaña derecha (...)</translation>
    </message>
    <message>
        <source>Show the right tab (...)</source>
        <translation>Mostrar la pestaña derecha (...)</translation>
    </message>
    <message>
        <source>This name is %1 bytes long; the file system takes names of at most %2 bytes.</source>
        <translation>Este nombre ocupa %1 bytes; el sistema de archivos admite nombres de %2 bytes como máximo.</translation>
    </message>
    <message>
        <source>With the extension %1 that saving adds, this name is %2 bytes long; the file system takes names of at most %3 bytes.</source>
        <translation>Con la extensión %1 que añade el guardado, este nombre ocupa %2 bytes; el sistema de archivos admite nombres de %3 bytes como máximo.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ya existe.
¿Desea reemplazarlo?</translation>
    </message>
    <message>
        <source>An earlier save to %1 was cut off before it finished; the file it had taken from under that name is back:</source>
        <translation>Un guardado anterior en %1 se interrumpió antes de terminar; el archivo que había retirado de ese nombre ha vuelto:</translation>
    </message>
    <message>
        <source>An earlier save into %1 was cut off before it finished; what it had taken from under a name there is back:</source>
        <translation>Un guardado anterior en %1 se interrumpió antes de terminar; lo que había retirado de un nombre de esa carpeta ha vuelto:</translation>
    </message>
    <message>
        <source>%1: put back under its name</source>
        <translation>%1: devuelto a su nombre</translation>
    </message>
    <message>
        <source>%1: kept beside %2, which holds another file</source>
        <translation>%1: conservado junto a %2, que contiene otro archivo</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2</source>
        <translation>%1: sigue oculto, no devuelto a %2</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2 (the volume is read-only)</source>
        <translation>%1: sigue oculto, no devuelto a %2 (el volumen es de solo lectura)</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2 (its note cannot be read)</source>
        <translation>%1: sigue oculto, no devuelto a %2 (su nota no se puede leer)</translation>
    </message>
    <message>
        <source>%1: stays hidden, not put back under %2 (the folder cannot be locked for settling: %3)</source>
        <translation>%1: sigue oculto, no devuelto a %2 (la carpeta no se puede bloquear para ordenarla: %3)</translation>
    </message>
    <message>
        <source>An earlier save to %1 was cut off before it finished; not all it had taken from under that name is back:</source>
        <translation>Un guardado anterior en %1 se interrumpió antes de terminar; no todo lo que había retirado de ese nombre ha vuelto:</translation>
    </message>
    <message>
        <source>An earlier save into %1 was cut off before it finished; not all it had taken from under a name there is back:</source>
        <translation>Un guardado anterior en %1 se interrumpió antes de terminar; no todo lo que había retirado de un nombre de esa carpeta ha vuelto:</translation>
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
        <translation>Info imagen original</translation>
    </message>
    <message>
        <source>Enhancement Info</source>
        <translation>Info de mejora</translation>
    </message>
    <message>
        <source>Batch Processing</source>
        <translation>Procesamiento por lotes</translation>
    </message>
    <message>
        <source>&amp;Batch Processing</source>
        <translation>Procesamiento por &amp;lotes</translation>
    </message>
    <message>
        <source>Select Images...</source>
        <translation>Seleccionar imágenes...</translation>
    </message>
    <message>
        <source>Open Images</source>
        <translation>Abrir imágenes</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Abrir...</translation>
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
        <translation>Operaciones de mejora</translation>
    </message>
    <message>
        <source>Enhance</source>
        <translation>Mejorar</translation>
    </message>
    <message>
        <source>Start RER</source>
        <translation>Iniciar COR</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Guardar...</translation>
    </message>
    <message>
        <source>Display Enhanced Versions</source>
        <translation>Mostrar versiones mejoradas</translation>
    </message>
    <message>
        <source>Show original</source>
        <translation>Mostrar original</translation>
    </message>
    <message>
        <source>2/5</source>
        <translation>2/5</translation>
    </message>
    <message>
        <source>Exit Sorvane</source>
        <translation>Salir de Sorvane</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Modes</source>
        <translation>&amp;Modos</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>&amp;Configuration</source>
        <translation>&amp;Configuración</translation>
    </message>
    <message>
        <source>Change &amp;Language</source>
        <translation>Cambiar &amp;idioma</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ay&amp;uda</translation>
    </message>
    <message>
        <source>&amp;Open Image...</source>
        <translation>&amp;Abrir imagen...</translation>
    </message>
    <message>
        <source>&amp;Enhance Image</source>
        <translation>&amp;Mejorar imagen</translation>
    </message>
    <message>
        <source>&amp;Save Image...</source>
        <translation>&amp;Guardar imagen...</translation>
    </message>
    <message>
        <source>&amp;Load Enhancement Parameter Set...</source>
        <translation>&amp;Cargar juego de parámetros de mejora...</translation>
    </message>
    <message>
        <source>Save Enhancement &amp;Parameter Set...</source>
        <translation>Guardar &amp;juego de parámetros de mejora...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Single Image Processing</source>
        <translation>Procesamiento de una &amp;sola imagen</translation>
    </message>
    <message>
        <source>&amp;Left Tab</source>
        <translation>Pestaña &amp;izquierda</translation>
    </message>
    <message>
        <source>&amp;Right Tab</source>
        <translation>Pestaña &amp;derecha</translation>
    </message>
    <message>
        <source>&amp;Top Tab</source>
        <translation>Pestaña &amp;superior</translation>
    </message>
    <message>
        <source>&amp;Bottom Tab</source>
        <translation>Pestaña i&amp;nferior</translation>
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
        <translation>&amp;Ajustes...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <comment>About</comment>
        <translation>&amp;Acerca de...</translation>
    </message>
    <message>
        <source>Open &amp;Homepage...</source>
        <translation>Abrir &amp;página web...</translation>
    </message>
    <message>
        <source>Send Support &amp;email...</source>
        <translation>&amp;Enviar correo de soporte...</translation>
    </message>
</context>
</TS>
