<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>QObject</name>
    <message>
        <source>TQSTRING_ABOUT</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>TQSTRING_ADD</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>TQSTRING_ALREADY_RUNNING</source>
        <translation>Уже запущена</translation>
    </message>
    <message>
        <source>TQSTRING_AS_FILE</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>TQSTRING_AS_PRINT</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>TQSTRING_CANCEL</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>TQSTRING_CAPTURE</source>
        <translation>Захват кадра</translation>
    </message>
    <message>
        <source>TQSTRING_CHOOSE_FOLDER</source>
        <translation>Выбрать папку</translation>
    </message>
    <message>
        <source>TQSTRING_CLOSE</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>TQSTRING_CLOSE_UNINSTALL</source>
        <translation>Выйти из программы удаления</translation>
    </message>
    <message>
        <source>TQSTRING_COMPATIBILITY_FILE</source>
        <translation>Неправильный тип файла</translation>
    </message>
    <message>
        <source>TQSTRING_COMPATIBLE_MODE</source>
        <translation>Режим совместимости</translation>
    </message>
    <message>
        <source>TQSTRING_CONTRAST</source>
        <translation>Контрастность</translation>
    </message>
    <message>
        <source>TQSTRING_DUPLICATED_FILE</source>
        <translation>Этот файл уже загружен в плейлист</translation>
    </message>
    <message>
        <source>TQSTRING_FAIL_TO_OPEN</source>
        <translation>Файл не открывается</translation>
    </message>
    <message>
        <source>TQSTRING_FILE_NAME</source>
        <translation>имя файла</translation>
    </message>
    <message>
        <source>TQSTRING_FILE_OPENED</source>
        <translation>Файл открыт</translation>
    </message>
    <message>
        <source>TQSTRING_HIDE</source>
        <translation>Скрыть</translation>
    </message>
    <message>
        <source>TQSTRING_KMH</source>
        <translation>км/ч</translation>
    </message>
    <message>
        <source>TQSTRING_LANGUAGE</source>
        <translation>язык</translation>
    </message>
    <message>
        <source>TQSTRING_LANGUAGE_REQUIRE_RESTART</source>
        <translation>Изменение языка требует перезапуска приложения</translation>
    </message>
    <message>
        <source>TQSTRING_LOADING_FILES</source>
        <translation>Загрузка</translation>
    </message>
    <message>
        <source>TQSTRING_MAXIMIZE</source>
        <translation>Развернуть</translation>
    </message>
    <message>
        <source>TQSTRING_MINIMIZE</source>
        <translation>Свернуть</translation>
    </message>
    <message>
        <source>TQSTRING_MODEL</source>
        <translation>
Совместимые модели</translation>
    </message>
    <message>
        <source>TQSTRING_MUTE</source>
        <translation>Выкл. звук</translation>
    </message>
    <message>
        <source>TQSTRING_NAMERROR_FILE</source>
        <translation>Неверное имя файла</translation>
    </message>
    <message>
        <source>TQSTRING_NEXT_FILE</source>
        <translation>Перейти к следующему файлу</translation>
    </message>
    <message>
        <source>TQSTRING_NEXT_FRAME</source>
        <translation>Перейти к следующему кадру</translation>
    </message>
    <message>
        <source>TQSTRING_NO</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>TQSTRING_NO_PLAY_FILE</source>
        <translation>Нет файлов для воспр.</translation>
    </message>
    <message>
        <source>TQSTRING_OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>TQSTRING_OPEN_FILE</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>TQSTRING_OPEN_FOLDER</source>
        <translation>Открыть папку</translation>
    </message>
    <message>
        <source>TQSTRING_OVERWRITE</source>
        <translation>Перезаписать?</translation>
    </message>
    <message>
        <source>TQSTRING_PAUSE</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>TQSTRING_PLAY</source>
        <translation>Воспр.</translation>
    </message>
    <message>
        <source>TQSTRING_PREPARING_FILES</source>
        <translation>Подготовка</translation>
    </message>
    <message>
        <source>TQSTRING_PREVIOUS_FILE</source>
        <translation>Перейти к предыдущему файлу</translation>
    </message>
    <message>
        <source>TQSTRING_PRINT</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>TQSTRING_QUIT</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>TQSTRING_REMOVE</source>
        <translation>Убрать</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT</source>
        <translation>Отчёт о ДТП</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT_FAILED</source>
        <translation>Отчёт о ДТП не создан: не удалось заполнить и сохранить бланк отчёта.</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT_NOT_WRITTEN</source>
        <translation>Отчёт о ДТП не создан: в выбранный файл нельзя записать.</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT_NO_PROGRAM</source>
        <translation>Отчёт о ДТП не создан: не удалось запустить программу электронных таблиц (LibreOffice Calc).</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT_SAVED</source>
        <translation>Отчёт о ДТП сохранён в файле %1. Здесь нет программы, которая открывает файлы .%2.</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT_UNTOUCHED</source>
        <translation>Файл %1 не изменён.</translation>
    </message>
    <message>
        <source>TQSTRING_RESTORE_WINDOW</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>TQSTRING_SAVE</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>TQSTRING_SAVE_AS</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>TQSTRING_SAVE_FAILED</source>
        <translation>Не удалось сохранить снимок как %1.</translation>
    </message>
    <message>
        <source>TQSTRING_SAVE_KEPT</source>
        <translation>Снимок остался в файле %1.</translation>
    </message>
    <message>
        <source>TQSTRING_SAVE_FILE</source>
        <translation>Сохранить файл</translation>
    </message>
    <message>
        <source>TQSTRING_SELECT_ALL</source>
        <translation>Выбрать все</translation>
    </message>
    <message>
        <source>TQSTRING_SHOW</source>
        <translation>Показать</translation>
    </message>
    <message>
        <source>TQSTRING_SPEED</source>
        <translation>Скорость обр. перемотки</translation>
    </message>
    <message>
        <source>TQSTRING_START_TIME</source>
        <translation>Время старта</translation>
    </message>
    <message>
        <source>TQSTRING_STOP</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>TQSTRING_TYPE_EVENT</source>
        <translation>События</translation>
    </message>
    <message>
        <source>TQSTRING_TYPE_NORMAL</source>
        <translation>Все видео</translation>
    </message>
    <message>
        <source>TQSTRING_UNMUTE</source>
        <translation>Вкл. звук</translation>
    </message>
    <message>
        <source>TQSTRING_VERSION</source>
        <translation>Версия</translation>
    </message>
    <message>
        <source>TQSTRING_VIDEO_FILE</source>
        <translation>Видеофайл</translation>
    </message>
    <message>
        <source>TQSTRING_YES</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>TQSTRING_ZOOM_IN</source>
        <translation>Увеличить</translation>
    </message>
    <message>
        <source>TQSTRING_ZOOM_ORIGINAL</source>
        <translation>Исходный размер</translation>
    </message>
    <message>
        <source>TQSTRING_ZOOM_OUT</source>
        <translation>Уменьшить</translation>
    </message>
    <message>
        <source>TQ_STRING_AUTO_LANGUAGE</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>TQ_STRING_ENGLISH</source>
        <translation>English</translation>
    </message>
    <message>
        <source>TQ_STRING_RUSSIAN</source>
        <translation>русский</translation>
    </message>
</context>
</TS>
