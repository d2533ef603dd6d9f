<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Lumvex</name>
    <message>
        <source> - 副本</source>
        <translation> copy</translation>
    </message>
    <message>
        <source> - 副本 (%lld)</source>
        <translation> copy %lld</translation>
    </message>
    <message>
        <source> 截帧 %@</source>
        <translation> frame %@</translation>
    </message>
    <message>
        <source>%1
找不到这个文件夹。
请检查文件夹名称是否正确。</source>
        <translation>%1
Can't find this folder.
Check that its name is right.</translation>
    </message>
    <message>
        <source>%@ → %@</source>
        <translation>%1$@ → %2$@</translation>
    </message>
    <message>
        <source>%@ 文件</source>
        <translation>%@ file</translation>
    </message>
    <message>
        <source>%@ 等 %lld 项。</source>
        <translation>%@ and others (%lld in all).</translation>
    </message>
    <message>
        <source>%@ 等。</source>
        <translation>%@ and others.</translation>
    </message>
    <message>
        <source>%@。</source>
        <translation>%@.</translation>
    </message>
    <message>
        <source>%@。原件“%@”保持原样，没有被移动或删除</source>
        <translation>%1$@. The original &quot;%2$@&quot; was left as it is, not moved or deleted</translation>
    </message>
    <message>
        <source>%@已放置，位于 %@, %@</source>
        <translation>%1$@ placed at %2$@, %3$@</translation>
    </message>
    <message>
        <source>%@是网络磁盘，没有废纸篓。移动后，那里的原件怎么处理？</source>
        <translation>%@ is a network disk without a Trash. What should happen to the originals there after the move?</translation>
    </message>
    <message>
        <source>%@（%@）</source>
        <translation>%1$@ (%2$@)</translation>
    </message>
    <message numerus="yes">
        <source>%@（文件夹不能加进相册，已跳过 %lld 项）</source>
        <translation>
            <numerusform>%@ (folders can't go into albums; skipped %lld)</numerusform>
            <numerusform>%@ (folders can't go into albums; skipped %lld)</numerusform>
        </translation>
    </message>
    <message>
        <source>%@，%@</source>
        <translation>%1$@, %2$@</translation>
    </message>
    <message>
        <source>%@，升序</source>
        <translation>%@, ascending</translation>
    </message>
    <message>
        <source>%@，降序</source>
        <translation>%@, descending</translation>
    </message>
    <message>
        <source>%@：%@</source>
        <translation>%1$@: %2$@</translation>
    </message>
    <message>
        <source>%@；“%@”也没能放回原处（%@），仍在废纸篓中</source>
        <translation>%1$@; &quot;%2$@&quot; couldn't be restored either (%3$@) and is still in the Trash</translation>
    </message>
    <message>
        <source>%lld / %lld</source>
        <translation>%1$lld / %2$lld</translation>
    </message>
    <message numerus="yes">
        <source>%lld 个其他文件</source>
        <translation>
            <numerusform>%lld other file</numerusform>
            <numerusform>%lld other files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%lld 个文件夹</source>
        <translation>
            <numerusform>%lld folder</numerusform>
            <numerusform>%lld folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%lld 个格式不支持（如 mkv、avi），会跳过</source>
        <translation>
            <numerusform>%lld has an unsupported format (like MKV or AVI) and will be skipped</numerusform>
            <numerusform>%lld have an unsupported format (like MKV or AVI) and will be skipped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%lld 个视频</source>
        <translation>
            <numerusform>%lld video</numerusform>
            <numerusform>%lld videos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%lld 张失败：%@</source>
        <translation>
            <numerusform>%lld failed: %@</numerusform>
            <numerusform>%lld failed: %@</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%lld 张照片</source>
        <translation>
            <numerusform>%lld photo</numerusform>
            <numerusform>%lld photos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%lld 项所在磁盘未连接</source>
        <translation>
            <numerusform>%lld item on a disconnected disk</numerusform>
            <numerusform>%lld items on disconnected disks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%lld 项找不到原文件</source>
        <translation>
            <numerusform>%lld item missing</numerusform>
            <numerusform>%lld items missing</numerusform>
        </translation>
    </message>
    <message>
        <source>%lld%</source>
        <translation>%lld%</translation>
    </message>
    <message>
        <source>%lld%%</source>
        <translation>%lld%%</translation>
    </message>
    <message>
        <source>-剪辑</source>
        <translation>-trimmed</translation>
    </message>
    <message>
        <source>-压缩</source>
        <translation>-compressed</translation>
    </message>
    <message>
        <source>-旋转</source>
        <translation>-rotated</translation>
    </message>
    <message>
        <source>-标注</source>
        <translation>-annotated</translation>
    </message>
    <message>
        <source>-水印</source>
        <translation>-watermarked</translation>
    </message>
    <message>
        <source>-裁剪</source>
        <translation>-cropped</translation>
    </message>
    <message>
        <source>-调整</source>
        <translation>-adjusted</translation>
    </message>
    <message>
        <source>180°</source>
        <translation>180°</translation>
    </message>
    <message>
        <source>4K（2160p）</source>
        <translation>4K (2160p)</translation>
    </message>
    <message>
        <source>Enter 或 Esc 结束输入</source>
        <translation>Enter or Esc finishes typing</translation>
    </message>
    <message>
        <source>F2 重命名、F5 刷新：笔记本键盘上这些键默认控制亮度、音量等时，要同时按 Fn。很多笔记本可以用 Fn 锁（常见为 Fn+Esc）让 F1、F2 等键直接用作功能键。</source>
        <translation>F2 (Rename) and F5 (Reload Folder): on a laptop keyboard whose top-row keys set the brightness, volume and so on, hold Fn with them. Many laptops have an Fn lock (often Fn+Esc) that makes F1, F2 and the rest act as function keys.</translation>
    </message>
    <message>
        <source>H.264（兼容性最好）</source>
        <translation>H.264 (most compatible)</translation>
    </message>
    <message>
        <source>HEVC / H.265（同画质更小）</source>
        <translation>HEVC / H.265 (smaller at the same quality)</translation>
    </message>
    <message>
        <source>JPEG 当前用“%@”打开</source>
        <translation>JPEG now opens with &quot;%@&quot;</translation>
    </message>
    <message>
        <source>Lumvex</source>
        <translation>Lumvex</translation>
    </message>
    <message>
        <source>Lumvex 不会删除这个副本。</source>
        <translation>Lumvex doesn't delete this copy.</translation>
    </message>
    <message>
        <source>Lumvex 不会删除这些副本。</source>
        <translation>Lumvex doesn't delete these copies.</translation>
    </message>
    <message>
        <source>Lumvex 不会覆盖已有文件。如果项目还在废纸篓里，可以在文件管理器中处理。</source>
        <translation>Lumvex never overwrites existing files. Items still in the Trash can be handled in the file manager.</translation>
    </message>
    <message>
        <source>Lumvex 不自己联网检查更新：软件包安装的随系统更新升级，源码构建的拉取新代码后重新构建。</source>
        <translation>Lumvex doesn't check for updates online: an installed package is updated with the system; a source build is updated by pulling the new code and building again.</translation>
    </message>
    <message>
        <source>Lumvex 启动时发现问题</source>
        <translation>Lumvex found a problem at startup</translation>
    </message>
    <message>
        <source>Lumvex 还没有安装到系统（找不到 lumvex.desktop），不能设为默认看图软件。</source>
        <translation>Lumvex isn't installed on this system (lumvex.desktop not found), so it can't be the default image viewer.</translation>
    </message>
    <message>
        <source>Lumvex 问题反馈（%@）</source>
        <translation>Lumvex problem report (%@)</translation>
    </message>
    <message>
        <source>Meta 组合键等同 Ctrl</source>
        <translation>Meta acts as Ctrl</translation>
    </message>
    <message>
        <source>RAW 解码器不支持拍摄这个文件的相机</source>
        <translation>the RAW decoder doesn't support the camera that took this file</translation>
    </message>
    <message>
        <source>RAW 解码器不支持这款相机（%@）</source>
        <translation>the RAW decoder doesn't support this camera (%@)</translation>
    </message>
    <message>
        <source>RAW、GIF 不支持旋转</source>
        <translation>Rotate isn't available for RAW and GIF</translation>
    </message>
    <message>
        <source>RAW、GIF 不支持标注</source>
        <translation>Markup isn't available for RAW and GIF</translation>
    </message>
    <message>
        <source>RAW、GIF 不支持裁剪</source>
        <translation>Crop isn't available for RAW and GIF</translation>
    </message>
    <message>
        <source>RAW、GIF 不支持调整</source>
        <translation>Adjust isn't available for RAW and GIF</translation>
    </message>
    <message>
        <source>RAW、GIF 动图会按原样复制，不做重新编码。</source>
        <translation>RAW images and animated GIFs are copied as they are, not re-encoded.</translation>
    </message>
    <message>
        <source>RAW、GIF 动图等不可重新编码的格式会跳过水印，按原样处理。</source>
        <translation>RAW images, animated GIFs and other formats that can't be re-encoded skip the watermark and are kept as they are.</translation>
    </message>
    <message>
        <source>Zip 压缩文件 (*.zip)</source>
        <translation>Zip archives (*.zip)</translation>
    </message>
    <message>
        <source>新建相册</source>
        <comment>album name</comment>
        <translation>New Album</translation>
    </message>
    <message>
        <source>保留完整画面</source>
        <comment>choice</comment>
        <translation>Keep whole image</translation>
    </message>
    <message>
        <source>自动裁掉空白</source>
        <comment>choice</comment>
        <translation>Crop empty corners</translation>
    </message>
    <message>
        <source>图片</source>
        <comment>folder</comment>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>图标大小</source>
        <comment>heading</comment>
        <translation>Icon Size</translation>
    </message>
    <message>
        <source>文件夹颜色</source>
        <comment>heading</comment>
        <translation>Folder Color</translation>
    </message>
    <message>
        <source>lumvex：图形界面无法启动。Qt 给出的原因：</source>
        <translation>lumvex: the graphical interface can't start. The reason Qt gives:</translation>
    </message>
    <message>
        <source>lumvex：找不到可用的显示（DISPLAY 或 WAYLAND_DISPLAY），Lumvex 需要在图形桌面中运行。</source>
        <translation>lumvex: can't find a display (DISPLAY or WAYLAND_DISPLAY); Lumvex runs on a graphical desktop.</translation>
    </message>
    <message>
        <source>lumvex：无法识别的选项“%@”</source>
        <translation>lumvex: unrecognized option '%@'</translation>
    </message>
    <message>
        <source>lumvex：显示“%@”没有响应，Lumvex 需要在图形桌面中运行。</source>
        <translation>lumvex: the display &quot;%@&quot; doesn't answer; Lumvex runs on a graphical desktop.</translation>
    </message>
    <message>
        <source>mimeapps.list 无法读取，未改动</source>
        <translation>mimeapps.list can't be read; nothing was changed</translation>
    </message>
    <message>
        <source>复制出的“%@”和原件核对不一致（大小不同或缺少项目）</source>
        <comment>reason</comment>
        <translation>the copied &quot;%@&quot; doesn't match the original (different size or missing items)</translation>
    </message>
    <message>
        <source>复制时出错（%@）</source>
        <comment>reason</comment>
        <translation>error while copying (%@)</translation>
    </message>
    <message>
        <source>已取消</source>
        <comment>reason</comment>
        <translation>canceled</translation>
    </message>
    <message>
        <source>已复制到目标位置，但原件“%@”没有从原来的磁盘删除：%@。原件保持原样</source>
        <comment>reason</comment>
        <translation>copied to the destination, but the original &quot;%1$@&quot; wasn't deleted from its disk: %2$@. The original was left as it is</translation>
    </message>
    <message>
        <source>已复制到目标位置，但原件“%@”没能移到废纸篓（所在磁盘可能没有废纸篓），原件保持原样</source>
        <comment>reason</comment>
        <translation>copied to the destination, but the original &quot;%@&quot; couldn't be moved to the Trash (its disk might have no Trash); the original was left as it is</translation>
    </message>
    <message>
        <source>已存在同名项目“%@”</source>
        <comment>reason</comment>
        <translation>an item named &quot;%@&quot; already exists</translation>
    </message>
    <message>
        <source>所在磁盘没有可用的废纸篓（%@）</source>
        <comment>reason</comment>
        <translation>its disk has no usable Trash (%@)</translation>
    </message>
    <message>
        <source>找不到要复制的项目，可能已被移动或删除</source>
        <comment>reason</comment>
        <translation>the item to copy can't be found; it might have been moved or deleted</translation>
    </message>
    <message>
        <source>目标位置已有同名项目</source>
        <comment>reason</comment>
        <translation>the destination already has an item of the same name</translation>
    </message>
    <message>
        <source>目标位置拒绝写入（%@）</source>
        <comment>reason</comment>
        <translation>the destination refused writing (%@)</translation>
    </message>
    <message>
        <source>目标磁盘空间不足</source>
        <comment>reason</comment>
        <translation>not enough space on the destination disk</translation>
    </message>
    <message>
        <source>显示信息面板</source>
        <comment>tooltip</comment>
        <translation>Show info panel</translation>
    </message>
    <message>
        <source>隐藏信息面板</source>
        <comment>tooltip</comment>
        <translation>Hide info panel</translation>
    </message>
    <message>
        <source>“%@”</source>
        <translation>&quot;%@&quot;</translation>
    </message>
    <message>
        <source>“%@”已不在原处，没有可撤销的内容</source>
        <translation>&quot;%@&quot; is no longer where it was; nothing to undo</translation>
    </message>
    <message>
        <source>“%@”已不在原来的位置</source>
        <translation>&quot;%@&quot; is no longer where it was</translation>
    </message>
    <message>
        <source>“%@”已不在原来的位置，无法撤销。</source>
        <translation>&quot;%@&quot; is no longer where it was, so this can't be undone.</translation>
    </message>
    <message>
        <source>“%@”已不在原来的位置，无法重做。</source>
        <translation>&quot;%@&quot; is no longer where it was, so this can't be redone.</translation>
    </message>
    <message>
        <source>“%@”已改名或移动到 %@，快速访问已更新</source>
        <translation>&quot;%1$@&quot; was renamed or moved to %2$@; the pinned folder is updated</translation>
    </message>
    <message>
        <source>“%@”已移到废纸篓，但拿不到它在废纸篓里的位置，另一份没有放回。请在废纸篓中手动处理。</source>
        <translation>&quot;%@&quot; was moved to the Trash, but its place there couldn't be found, so the other version wasn't restored. Please sort it out in the Trash.</translation>
    </message>
    <message>
        <source>“%@”放不回原处（%@）</source>
        <translation>&quot;%1$@&quot; couldn't be restored (%2$@)</translation>
    </message>
    <message>
        <source>“%@”无法移到废纸篓</source>
        <translation>&quot;%@&quot; couldn't be moved to the Trash</translation>
    </message>
    <message>
        <source>“%@”无法移到废纸篓（%@）</source>
        <translation>&quot;%1$@&quot; couldn't be moved to the Trash (%2$@)</translation>
    </message>
    <message>
        <source>“%@”无法读取，已改用默认设置；原文件已改名保留为“%@”。</source>
        <translation>&quot;%1$@&quot; couldn't be read, so the defaults are used; the original file was kept as &quot;%2$@&quot;.</translation>
    </message>
    <message>
        <source>“%@”无法读取，已改用默认设置；原文件没能移开（%@）。</source>
        <translation>&quot;%1$@&quot; couldn't be read, so the defaults are used; the original file couldn't be moved aside (%2$@).</translation>
    </message>
    <message>
        <source>“%@”没有复制成功</source>
        <translation>&quot;%@&quot; wasn't copied</translation>
    </message>
    <message>
        <source>“%@”没有放回原处</source>
        <translation>&quot;%@&quot; wasn't restored</translation>
    </message>
    <message>
        <source>“%@”没有移到废纸篓</source>
        <translation>&quot;%@&quot; wasn't moved to the Trash</translation>
    </message>
    <message>
        <source>“%@”没有移动成功</source>
        <translation>&quot;%@&quot; wasn't moved</translation>
    </message>
    <message>
        <source>“%@”现在不可用</source>
        <translation>&quot;%@&quot; isn't available now</translation>
    </message>
    <message>
        <source>“%@”现在不可用：未选择文件</source>
        <translation>&quot;%@&quot; isn't available now: no file is selected</translation>
    </message>
    <message>
        <source>“%@”现在不可用：正在对比，请先按 Esc 退出对比</source>
        <translation>&quot;%@&quot; isn't available now: two images are being compared; press Esc to leave the comparison first</translation>
    </message>
    <message>
        <source>“%@”现在不可用：正在编辑图片，请先完成或取消编辑</source>
        <translation>&quot;%@&quot; isn't available now: an image is being edited; finish or cancel the edit first</translation>
    </message>
    <message>
        <source>“%@”现在不可用：没有可撤销的操作</source>
        <translation>&quot;%@&quot; isn't available now: there is nothing to undo</translation>
    </message>
    <message>
        <source>“%@”现在不可用：没有可重做的操作</source>
        <translation>&quot;%@&quot; isn't available now: there is nothing to redo</translation>
    </message>
    <message>
        <source>“%@”现在不可用：这里没有可放映的图片</source>
        <translation>&quot;%@&quot; isn't available now: there are no images here to show</translation>
    </message>
    <message>
        <source>“%@”里已经有名为“%@”的项目</source>
        <translation>&quot;%1$@&quot; already has an item named &quot;%2$@&quot;</translation>
    </message>
    <message>
        <source>“%@”：废纸篓里找不到原图，可能已被清空或手动移走</source>
        <translation>&quot;%@&quot;: the original isn't in the Trash; it might have been emptied or moved by hand</translation>
    </message>
    <message>
        <source>“%@”：废纸篓里找不到处理结果，可能已被清空或手动移走</source>
        <translation>&quot;%@&quot;: the processed version isn't in the Trash; it might have been emptied or moved by hand</translation>
    </message>
    <message>
        <source>“图片 › 幻灯片放映”（Ctrl+Shift+F）：空格暂停 / 继续，← / → 切换，Esc 或点击退出。</source>
        <translation>Image › Slideshow (Ctrl+Shift+F): Space pauses and resumes, ← / → switch, Esc or a click exits.</translation>
    </message>
    <message>
        <source>……等 %lld 张</source>
        <translation>…and others, %lld in all</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>一次处理的项目较多。完成后可以按 Ctrl+Z 撤销。</source>
        <translation>That's a lot of items at once. You can press Ctrl+Z to undo when it's done.</translation>
    </message>
    <message>
        <source>一次超过 %@ 项时先确认</source>
        <translation>Ask first when acting on more than %@ items at once</translation>
    </message>
    <message>
        <source>一键增强</source>
        <translation>Auto Enhance</translation>
    </message>
    <message>
        <source>上一个（←）</source>
        <translation>Previous (←)</translation>
    </message>
    <message>
        <source>上一张（←）</source>
        <translation>Previous (←)</translation>
    </message>
    <message>
        <source>上一次复制 / 移动还没完成</source>
        <translation>The last copy or move hasn't finished</translation>
    </message>
    <message>
        <source>上一级文件夹</source>
        <translation>Parent Folder</translation>
    </message>
    <message>
        <source>上一级文件夹（Ctrl+↑）</source>
        <translation>Parent folder (Ctrl+↑)</translation>
    </message>
    <message>
        <source>上下翻转</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>上中</source>
        <translation>Top center</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move Up</translation>
    </message>
    <message>
        <source>下一个（→）</source>
        <translation>Next (→)</translation>
    </message>
    <message>
        <source>下一张（→ 或 空格）</source>
        <translation>Next (→ or Space)</translation>
    </message>
    <message>
        <source>下中</source>
        <translation>Bottom center</translation>
    </message>
    <message>
        <source>下次移动时询问</source>
        <translation>Ask at the next move</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move Down</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>下边 %@，裁剪 %@ × %@，位于 %@, %@</source>
        <translation>Bottom edge %1$@, crop %2$@ × %3$@ at %4$@, %5$@</translation>
    </message>
    <message>
        <source>不使用预设</source>
        <translation>No preset</translation>
    </message>
    <message>
        <source>不支持这张图片的存储方式（位深、通道或压缩方式）</source>
        <translation>its bit depth, channels or compression aren't supported</translation>
    </message>
    <message>
        <source>不支持，跳过</source>
        <translation>Not supported, skipped</translation>
    </message>
    <message>
        <source>不旋转</source>
        <translation>None</translation>
    </message>
    <message>
        <source>不能在两个磁盘之间这样做</source>
        <translation>can't do this between two disks</translation>
    </message>
    <message>
        <source>不能把“%@”放进它自己里面</source>
        <translation>&quot;%@&quot; can't be put inside itself</translation>
    </message>
    <message>
        <source>不调整</source>
        <translation>Don't resize</translation>
    </message>
    <message>
        <source>不透明度：</source>
        <translation>Opacity:</translation>
    </message>
    <message>
        <source>两侧各自适应窗口，并以此为基准同步缩放</source>
        <translation>Fit both sides to the window, then zoom them together</translation>
    </message>
    <message>
        <source>两种操作都可以按 Ctrl+Z 撤销。</source>
        <translation>Both can be undone with Ctrl+Z.</translation>
    </message>
    <message numerus="yes">
        <source>为了不再出错，其后的 %lld 张没有动；按 Ctrl+Shift+Z 可继续重做。</source>
        <translation>
            <numerusform>To avoid further errors, the %lld image after it was left alone; press Ctrl+Shift+Z to go on redoing.</numerusform>
            <numerusform>To avoid further errors, the %lld images after it were left alone; press Ctrl+Shift+Z to go on redoing.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>为了不再出错，其后的 %lld 张没有动；按 Ctrl+Z 可继续撤销。</source>
        <translation>
            <numerusform>To avoid further errors, the %lld image after it was left alone; press Ctrl+Z to go on undoing.</numerusform>
            <numerusform>To avoid further errors, the %lld images after it were left alone; press Ctrl+Z to go on undoing.</numerusform>
        </translation>
    </message>
    <message>
        <source>主目录</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>主题</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>之后的同名冲突都这样处理</source>
        <translation>Do this for every remaining conflict</translation>
    </message>
    <message>
        <source>云盘</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>亮度：</source>
        <translation>Brightness:</translation>
    </message>
    <message>
        <source>从屏幕取色</source>
        <translation>Pick Screen Color</translation>
    </message>
    <message>
        <source>从左侧选择一个文件夹开始浏览图片</source>
        <translation>Choose a folder on the left to start browsing</translation>
    </message>
    <message>
        <source>从快速访问取消固定</source>
        <translation>Unpin from Sidebar</translation>
    </message>
    <message>
        <source>从快速访问取消固定当前文件夹</source>
        <translation>Unpin This Folder from Sidebar</translation>
    </message>
    <message>
        <source>从相册移除</source>
        <translation>Remove from Album</translation>
    </message>
    <message>
        <source>从相册移除失败：%@</source>
        <translation>Couldn't remove from the album: %@</translation>
    </message>
    <message numerus="yes">
        <source>从相册移除（%lld 项）</source>
        <translation>
            <numerusform>Remove %lld Item from Album</numerusform>
            <numerusform>Remove %lld Items from Album</numerusform>
        </translation>
    </message>
    <message>
        <source>从相册移除：只是不再显示在这个相册里，文件保持不动。</source>
        <translation>Remove from Album: it's no longer shown in this album; the file stays where it is.</translation>
    </message>
    <message>
        <source>从相册移除：这些项目只是不再显示在这个相册里，文件都保持不动。</source>
        <translation>Remove from Album: they're no longer shown in this album; the files stay where they are.</translation>
    </message>
    <message>
        <source>从网盘等没有废纸篓的磁盘移动时</source>
        <translation>Moving from disks without a Trash (such as network disks)</translation>
    </message>
    <message>
        <source>从这张开始幻灯片放映</source>
        <translation>Start Slideshow from This Image</translation>
    </message>
    <message>
        <source>伽马</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>位置 %lld%, %lld%，大小 %lld%</source>
        <translation>Position %1$lld%, %2$lld%, size %3$lld%</translation>
    </message>
    <message>
        <source>位置：</source>
        <translation>Location:</translation>
    </message>
    <message>
        <source>位置：%@</source>
        <translation>Location: %@</translation>
    </message>
    <message>
        <source>侧栏</source>
        <translation>Sidebar</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存为预设</source>
        <translation>Save as Preset</translation>
    </message>
    <message>
        <source>保存为预设…</source>
        <translation>Save as Preset…</translation>
    </message>
    <message>
        <source>保存到</source>
        <translation>Save to</translation>
    </message>
    <message>
        <source>保存当前的 Logo 图层、位置、大小和透明度设置，方便下次复用。</source>
        <translation>Saves the current logo layers with their position, size and opacity, to use again later.</translation>
    </message>
    <message>
        <source>保存方式</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>保持原尺寸</source>
        <translation>Keep original size</translation>
    </message>
    <message>
        <source>保持原格式</source>
        <translation>Keep original format</translation>
    </message>
    <message>
        <source>保留两者</source>
        <translation>Keep Both</translation>
    </message>
    <message>
        <source>保留原图，另存为新文件</source>
        <translation>Keep originals, save new files</translation>
    </message>
    <message>
        <source>保留完整画面</source>
        <translation>Keep Whole Image</translation>
    </message>
    <message>
        <source>保留完整画面会扩大画布，PNG / TIFF 的空白角落透明，其他格式使用白底。自动裁掉空白会居中裁剪边缘，保留尽可能大的画面。</source>
        <translation>Keeping the whole image enlarges the canvas; the empty corners are transparent in PNG and TIFF and white in other formats. Cropping the empty corners trims the edges around the center, keeping as much of the image as possible.</translation>
    </message>
    <message numerus="yes">
        <source>保留的副本：%@</source>
        <translation>
            <numerusform>Copy kept: %@</numerusform>
            <numerusform>Copies kept: %@</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>保留的副本：%@ 等 %lld 项</source>
        <translation>
            <numerusform>Copies kept: %@ and others (%lld in all)</numerusform>
            <numerusform>Copies kept: %@ and others (%lld in all)</numerusform>
        </translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>修剪</source>
        <translation>Trim</translation>
    </message>
    <message>
        <source>修剪范围：%@ 至 %@，正在调整终点</source>
        <translation>Trim range: %1$@ to %2$@, moving the end</translation>
    </message>
    <message>
        <source>修剪范围：%@ 至 %@，正在调整起点</source>
        <translation>Trim range: %1$@ to %2$@, moving the start</translation>
    </message>
    <message>
        <source>修剪视频</source>
        <translation>Trim Video</translation>
    </message>
    <message>
        <source>修剪：拖动黄色手柄选范围，另存为副本</source>
        <translation>Trim: drag the yellow handles to choose a range, saved as a copy</translation>
    </message>
    <message>
        <source>修改于 %@</source>
        <translation>Modified %@</translation>
    </message>
    <message>
        <source>修改日期</source>
        <translation>Date Modified</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>倍速</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>先关闭批处理或压缩面板</source>
        <translation>Close the batch or compression window first</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>全部恢复默认</source>
        <translation>Reset All</translation>
    </message>
    <message>
        <source>共 %@</source>
        <translation>%@ in total</translation>
    </message>
    <message numerus="yes">
        <source>共 %lld 个视频</source>
        <translation>
            <numerusform>%lld video in total</numerusform>
            <numerusform>%lld videos in total</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>共 %lld 张图片</source>
        <translation>
            <numerusform>%lld image in total</numerusform>
            <numerusform>%lld images in total</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>共 %lld 项</source>
        <translation>
            <numerusform>%lld file</numerusform>
            <numerusform>%lld files</numerusform>
        </translation>
    </message>
    <message>
        <source>共节省 %@。</source>
        <translation>Saved %@ in total.</translation>
    </message>
    <message>
        <source>关于 Lumvex</source>
        <translation>About Lumvex</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>关闭水印编辑后，这个水印不会保存到图片。</source>
        <translation>If you close the watermark editor, this watermark won't be saved to the image.</translation>
    </message>
    <message>
        <source>关闭水印编辑后，这些水印不会保存到图片。</source>
        <translation>If you close the watermark editor, these watermarks won't be saved to the image.</translation>
    </message>
    <message numerus="yes">
        <source>其中 %lld 张为每通道 16 位，输出格式只能保存每通道 %lld 位，已降低位深：%@</source>
        <translation>
            <numerusform>%1$lld image has 16 bits per channel, but the output format holds only %2$lld, so its depth was reduced: %@</numerusform>
            <numerusform>%1$lld images have 16 bits per channel, but the output format holds only %2$lld, so their depth was reduced: %@</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>其中 %lld 张因格式不支持重新编码（RAW/GIF 等），已跳过水印。</source>
        <translation>
            <numerusform>%lld image skipped the watermark because its format can't be re-encoded (RAW, GIF and the like).</numerusform>
            <numerusform>%lld images skipped the watermark because their format can't be re-encoded (RAW, GIF and the like).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>其中 %lld 张因格式不支持重新编码（RAW/GIF 等），已跳过调整。</source>
        <translation>
            <numerusform>%lld image skipped the adjustments because its format can't be re-encoded (RAW, GIF and the like).</numerusform>
            <numerusform>%lld images skipped the adjustments because their format can't be re-encoded (RAW, GIF and the like).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>其中 %lld 张图片按设置算出的放大倍数超过了原图的 300%，已自动按原图的 300% 处理。</source>
        <translation>
            <numerusform>%lld image would be enlarged beyond 300% of its original size by these settings; it was processed at 300%.</numerusform>
            <numerusform>%lld images would be enlarged beyond 300% of their original size by these settings; they were processed at 300%.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>其中 %lld 张放大倍数超过原图 300%，已按 300% 处理。</source>
        <translation>
            <numerusform>%lld image would have been enlarged beyond 300% and was processed at 300%.</numerusform>
            <numerusform>%lld images would have been enlarged beyond 300% and were processed at 300%.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>其中 %lld 张的两个版本都在废纸篓中，原位置现在没有文件，请在废纸篓里手动放回一份；其余文件保持不动。</source>
        <translation>
            <numerusform>For %lld of them both versions are in the Trash and the original place is empty; please restore one from the Trash by hand. The other files were left as they are.</numerusform>
            <numerusform>For %lld of them both versions are in the Trash and the original place is empty; please restore one from the Trash by hand. The other files were left as they are.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>其中 %lld 张的格式无法重新编码，未调整尺寸，已按原样保存：%@</source>
        <translation>
            <numerusform>%lld of them is in a format that can't be re-encoded, so it was saved unchanged, without resizing: %@</numerusform>
            <numerusform>%lld of them are in a format that can't be re-encoded, so they were saved unchanged, without resizing: %@</numerusform>
        </translation>
    </message>
    <message>
        <source>其余项目不受影响。Lumvex 不会覆盖或永久删除已有文件。</source>
        <translation>The other items aren't affected. Lumvex never overwrites or permanently deletes existing files.</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>内存不足，无法处理这张图片</source>
        <translation>Not enough memory to process this image</translation>
    </message>
    <message>
        <source>写入“%@”失败</source>
        <translation>Couldn't write &quot;%@&quot;</translation>
    </message>
    <message>
        <source>写入图片失败。</source>
        <translation>Couldn't write the image.</translation>
    </message>
    <message>
        <source>写入失败：%@</source>
        <translation>Couldn't write: %@</translation>
    </message>
    <message>
        <source>写入文件失败：%@</source>
        <translation>Couldn't write the file: %@</translation>
    </message>
    <message>
        <source>减少</source>
        <translation>Decrease</translation>
    </message>
    <message>
        <source>分享</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>列表</source>
        <translation>List</translation>
    </message>
    <message>
        <source>创建日期</source>
        <translation>Date Created</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除图层</source>
        <translation>Delete Layer</translation>
    </message>
    <message>
        <source>删除相册</source>
        <translation>Delete Album</translation>
    </message>
    <message>
        <source>删除相册…</source>
        <translation>Delete Album…</translation>
    </message>
    <message>
        <source>删除相册失败：%@</source>
        <translation>Couldn't delete the album: %@</translation>
    </message>
    <message>
        <source>刷新文件夹</source>
        <translation>Reload Folder</translation>
    </message>
    <message>
        <source>刷新（Ctrl+R）</source>
        <translation>Reload (Ctrl+R)</translation>
    </message>
    <message>
        <source>前往</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>前缀</source>
        <translation>Prefix</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>前进（Ctrl+]）</source>
        <translation>Forward (Ctrl+])</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message numerus="yes">
        <source>剪切（%lld 项）</source>
        <translation>
            <numerusform>Cut %lld Item</numerusform>
            <numerusform>Cut %lld Items</numerusform>
        </translation>
    </message>
    <message>
        <source>剪切（Ctrl+X），到目标文件夹粘贴即移动</source>
        <translation>Cut (Ctrl+X); paste in another folder to move</translation>
    </message>
    <message>
        <source>剪贴板里没有文件</source>
        <translation>There are no files on the clipboard</translation>
    </message>
    <message>
        <source>加入自定颜色</source>
        <translation>Add to Custom Colors</translation>
    </message>
    <message>
        <source>加回相册失败：%@</source>
        <translation>Couldn't add back to the album: %@</translation>
    </message>
    <message>
        <source>包括 Lumvex 版本、系统版本、机型、最近的运行日志和崩溃记录，不包括你的图片。只保存到你选的位置，不会自动上传。</source>
        <translation>Includes the Lumvex version, system version, computer model, recent logs and crash records, but none of your images. It's saved only where you choose and never uploaded.</translation>
    </message>
    <message>
        <source>升序</source>
        <translation>Ascending</translation>
    </message>
    <message>
        <source>压缩后比原文件大 %@（原视频码率已经很低）。</source>
        <translation>The result is %@ larger than the original (the original video's bit rate is already low).</translation>
    </message>
    <message>
        <source>压缩视频</source>
        <translation>Compress Video</translation>
    </message>
    <message>
        <source>压缩视频…</source>
        <translation>Compress Video…</translation>
    </message>
    <message>
        <source>压缩进度</source>
        <translation>Compression progress</translation>
    </message>
    <message>
        <source>原件先备份到本机废纸篓，再从原磁盘删除</source>
        <translation>Back up originals to the local Trash, then delete from the source disk</translation>
    </message>
    <message>
        <source>原件没有放回原处，请保留这个副本。Lumvex 不会覆盖原位置已有的文件。</source>
        <translation>The original wasn't restored; please keep this copy. Lumvex never overwrites files already in the original place.</translation>
    </message>
    <message>
        <source>原件没有放回原处，请保留这些副本。Lumvex 不会覆盖原位置已有的文件。</source>
        <translation>The originals weren't restored; please keep these copies. Lumvex never overwrites files already in the original places.</translation>
    </message>
    <message numerus="yes">
        <source>原件没能放回原处，无法完全撤销，副本已保留在目标位置。</source>
        <translation>
            <numerusform>The original couldn't be restored, so this can't be fully undone; the copy stays at the destination.</numerusform>
            <numerusform>The originals couldn't be restored, so this can't be fully undone; the copies stay at the destination.</numerusform>
        </translation>
    </message>
    <message>
        <source>原因：%@。</source>
        <translation>Reason: %@.</translation>
    </message>
    <message>
        <source>原图会先移到废纸篓（可放回），再写入处理结果。</source>
        <translation>Each original goes to the Trash first (you can restore it), then the result is written.</translation>
    </message>
    <message>
        <source>原图处理</source>
        <translation>Originals</translation>
    </message>
    <message>
        <source>原图所在文件夹</source>
        <translation>Same folder as the originals</translation>
    </message>
    <message>
        <source>原始大小</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>原始大小（1）</source>
        <translation>Actual size (1)</translation>
    </message>
    <message>
        <source>双击恢复默认值</source>
        <translation>Double-click to reset</translation>
    </message>
    <message>
        <source>反馈问题</source>
        <translation>Report a Problem</translation>
    </message>
    <message>
        <source>反馈问题…</source>
        <translation>Report a Problem…</translation>
    </message>
    <message>
        <source>发生了意外的错误</source>
        <translation>An unexpected error occurred</translation>
    </message>
    <message>
        <source>发送：复制图片，到聊天窗口按 Ctrl+V 粘贴</source>
        <translation>Send: copy the image, then press Ctrl+V in a chat window</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消静音</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>另存副本</source>
        <translation>Save a Copy</translation>
    </message>
    <message>
        <source>另存副本：在原图旁边生成新文件。
覆盖原图：原图先移到废纸篓（可放回），再写入标注结果。</source>
        <translation>Save a Copy: a new file is made next to the original.
Replace Original: the original goes to the Trash first (you can restore it), then the marked-up image is written.</translation>
    </message>
    <message>
        <source>另存副本：在原图旁边生成新文件。
覆盖原图：原图先移到废纸篓（可放回），再写入裁剪结果。</source>
        <translation>Save a Copy: a new file is made next to the original.
Replace Original: the original goes to the Trash first (you can restore it), then the cropped image is written.</translation>
    </message>
    <message>
        <source>另存副本：在原图旁边生成新文件。
覆盖原图：原图先移到废纸篓（可放回），再写入调整结果。</source>
        <translation>Save a Copy: a new file is made next to the original.
Replace Original: the original goes to the Trash first (you can restore it), then the adjusted image is written.</translation>
    </message>
    <message>
        <source>另存旋转后的视频</source>
        <translation>Save Rotated Video</translation>
    </message>
    <message numerus="yes">
        <source>另有 %lld 项原件没能放回：%@</source>
        <translation>
            <numerusform>%lld more original couldn't be restored: %@</numerusform>
            <numerusform>%lld more originals couldn't be restored: %@</numerusform>
        </translation>
    </message>
    <message>
        <source>只在缩略图网格或列表有焦点时生效：Meta+A 全选，Meta+C / X / V 拷贝 / 剪切 / 粘贴，Meta+Z 撤销，Meta+Y 或 Meta+Shift+Z 重做。搜索框、地址栏里的 Meta 键保持系统原样。</source>
        <translation>Only while the thumbnail grid or list has focus: Meta+A selects all, Meta+C / X / V copy / cut / paste, Meta+Z undoes, Meta+Y or Meta+Shift+Z redoes. In the search and address fields Meta keeps its usual meaning.</translation>
    </message>
    <message>
        <source>可在空白处拖动框选多个图层，或 Ctrl/Shift 点选；Ctrl+C/Ctrl+V 复制粘贴，Delete 删除。</source>
        <translation>Drag on an empty area to select several layers, or Ctrl/Shift-click; Ctrl+C/Ctrl+V copy and paste, Delete removes.</translation>
    </message>
    <message>
        <source>可放大或缩小；放大最多到原图的 300%，超过部分会按 300% 处理。</source>
        <translation>Can enlarge or shrink; enlarging stops at 300% of the original.</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>右中</source>
        <translation>Center right</translation>
    </message>
    <message>
        <source>右边 %@，裁剪 %@ × %@，位于 %@, %@</source>
        <translation>Right edge %1$@, crop %2$@ × %3$@ at %4$@, %5$@</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>名称中有无效的字符</source>
        <translation>the name has invalid characters</translation>
    </message>
    <message>
        <source>名称太长</source>
        <translation>the name is too long</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>后退（Ctrl+[）</source>
        <translation>Back (Ctrl+[)</translation>
    </message>
    <message>
        <source>向右 90°</source>
        <translation>90° right</translation>
    </message>
    <message>
        <source>向右旋转 90°</source>
        <translation>Rotate 90° right</translation>
    </message>
    <message>
        <source>向右旋转 90°（回车保存，ESC 取消）</source>
        <translation>Rotate 90° right (Enter saves, Esc cancels)</translation>
    </message>
    <message>
        <source>向右旋转 90°（回车另存副本，ESC 放弃）</source>
        <translation>Rotate 90° right (Enter saves a copy, Esc discards)</translation>
    </message>
    <message>
        <source>向左 90°</source>
        <translation>90° left</translation>
    </message>
    <message>
        <source>向左旋转 90°</source>
        <translation>Rotate 90° left</translation>
    </message>
    <message>
        <source>和查看器“调整”的效果一致。双击数值恢复这一项；RAW、GIF 动图保持原格式时会跳过调整。</source>
        <translation>Same as Adjust in the viewer. Double-click a value to reset it; RAW images and animated GIFs kept in their format skip adjusting.</translation>
    </message>
    <message>
        <source>回车应用裁剪，ESC 取消</source>
        <translation>Enter applies the crop, Esc cancels</translation>
    </message>
    <message>
        <source>固定</source>
        <translation>Pinned</translation>
    </message>
    <message>
        <source>固定到快速访问</source>
        <translation>Pin to Sidebar</translation>
    </message>
    <message>
        <source>图标大小</source>
        <translation>Icon size</translation>
    </message>
    <message>
        <source>图标放大</source>
        <translation>Larger Icons</translation>
    </message>
    <message>
        <source>图标缩小</source>
        <translation>Smaller Icons</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>图片 (%@)</source>
        <translation>Images (%@)</translation>
    </message>
    <message>
        <source>图片图层：%@</source>
        <translation>Image layer: %@</translation>
    </message>
    <message>
        <source>图片对比</source>
        <translation>Compare Images</translation>
    </message>
    <message>
        <source>图片尺寸超出处理上限</source>
        <translation>The image is larger than can be processed</translation>
    </message>
    <message>
        <source>在“%@”里新建文件夹，名称：</source>
        <translation>Name of the new folder in &quot;%@&quot;:</translation>
    </message>
    <message>
        <source>在地图中打开</source>
        <translation>Open in Maps</translation>
    </message>
    <message>
        <source>在当前文件夹里新建文件夹（Ctrl+Shift+N）</source>
        <translation>New folder in this folder (Ctrl+Shift+N)</translation>
    </message>
    <message>
        <source>在文件夹里右键照片，选“添加到相册”，或者把照片拖到侧栏的相册上。照片不会被移动或复制。</source>
        <translation>Right-click photos in a folder and choose &quot;Add to Album&quot;, or drag them onto an album in the sidebar. Photos are never moved or copied.</translation>
    </message>
    <message>
        <source>在文件管理器中显示</source>
        <translation>Show in File Manager</translation>
    </message>
    <message numerus="yes">
        <source>在文件管理器中显示（%lld 项）</source>
        <translation>
            <numerusform>Show %lld Item in File Manager</numerusform>
            <numerusform>Show %lld Items in File Manager</numerusform>
        </translation>
    </message>
    <message>
        <source>垂直翻转</source>
        <translation>Flip Vertical</translation>
    </message>
    <message>
        <source>垂直翻转（上下镜像）</source>
        <translation>Flip vertical (mirror top and bottom)</translation>
    </message>
    <message>
        <source>垂直翻转：上边换到下边，像倒影</source>
        <translation>Flip vertical: top becomes bottom, like a reflection</translation>
    </message>
    <message>
        <source>垂直边距</source>
        <translation>Vertical margin</translation>
    </message>
    <message>
        <source>基本颜色</source>
        <translation>Basic colors</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>Increase</translation>
    </message>
    <message>
        <source>处理进度</source>
        <translation>Processing progress</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>复制、移动（含粘贴和拖放）的项目数超过这个数量时，开始前先弹窗确认。默认 %@。</source>
        <translation>When copying or moving (including paste and drag and drop) more items than this, ask before starting. Default: %@.</translation>
    </message>
    <message>
        <source>复制图层</source>
        <translation>Duplicate Layer</translation>
    </message>
    <message>
        <source>复制失败</source>
        <translation>Copy failed</translation>
    </message>
    <message>
        <source>复制核对无误后，直接从原磁盘删除</source>
        <translation>Delete from the source disk once the copy checks out</translation>
    </message>
    <message>
        <source>外观</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>大图标</source>
        <translation>Icons</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>大胆品牌</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message numerus="yes">
        <source>失败 %lld 个</source>
        <translation>
            <numerusform>%lld failed</numerusform>
            <numerusform>%lld failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>失败 %lld 张</source>
        <translation>
            <numerusform>%lld failed</numerusform>
            <numerusform>%lld failed</numerusform>
        </translation>
    </message>
    <message>
        <source>失败的图片</source>
        <translation>Failed images</translation>
    </message>
    <message>
        <source>失败的视频</source>
        <translation>Failed videos</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>如何保存标注结果？</source>
        <translation>How do you want to save the markup?</translation>
    </message>
    <message>
        <source>如何保存裁剪结果？</source>
        <translation>How do you want to save the crop?</translation>
    </message>
    <message>
        <source>如何保存调整结果？</source>
        <translation>How do you want to save the adjustments?</translation>
    </message>
    <message>
        <source>如果方便，请用“帮助 › 导出诊断信息…”导出 zip 文件，作为附件一起发送。</source>
        <translation>If you can, export a zip file with Help › Export Diagnostics… and attach it.</translation>
    </message>
    <message>
        <source>如：商品图-</source>
        <translation>e.g. product-</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>对比所选两张图片</source>
        <translation>Compare the Two Selected Images</translation>
    </message>
    <message>
        <source>导出失败。</source>
        <translation>Export failed.</translation>
    </message>
    <message>
        <source>导出诊断信息</source>
        <translation>Export Diagnostics</translation>
    </message>
    <message>
        <source>导出诊断信息…</source>
        <translation>Export Diagnostics…</translation>
    </message>
    <message>
        <source>将当前文件夹固定到快速访问</source>
        <translation>Pin This Folder to Sidebar</translation>
    </message>
    <message>
        <source>尚未选择输出文件夹</source>
        <translation>No output folder chosen yet</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Dimensions</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>左中</source>
        <translation>Center left</translation>
    </message>
    <message>
        <source>左右方向键将手柄移动一帧，Shift+左右方向键移动一秒，Page Up 和 Page Down 移动十秒，Home 和 End 移到视频开头或结尾；上下方向键切换手柄；Enter 修剪，Esc 取消</source>
        <translation>Left and Right move the handle one frame, Shift+Left and Shift+Right one second, Page Up and Page Down ten seconds, Home and End to the start or end of the video; Up and Down switch handles; Enter trims, Esc cancels</translation>
    </message>
    <message>
        <source>左右翻转</source>
        <translation>Horizontal</translation>
    </message>
    <message numerus="yes">
        <source>已从“%@”去掉 %lld 项找不到的照片，Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Removed %lld missing photo from &quot;%@&quot;. Ctrl+Z to undo</numerusform>
            <numerusform>Removed %lld missing photos from &quot;%@&quot;. Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已从“%@”移除 %lld 项，文件没有删除，Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Removed %lld item from &quot;%@&quot;; the file wasn't deleted. Ctrl+Z to undo</numerusform>
            <numerusform>Removed %lld items from &quot;%@&quot;; the files weren't deleted. Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message>
        <source>已保存“%@”</source>
        <translation>Saved &quot;%@&quot;</translation>
    </message>
    <message>
        <source>已删除相册“%@”，里面的照片没有删除</source>
        <translation>Deleted album &quot;%@&quot;; its photos weren't deleted</translation>
    </message>
    <message>
        <source>已到边缘，裁剪 %@ × %@，位于 %@, %@</source>
        <translation>At the edge; crop %1$@ × %2$@ at %3$@, %4$@</translation>
    </message>
    <message numerus="yes">
        <source>已剪切 %lld 项，到目标文件夹按 Ctrl+V 移动过去</source>
        <translation>
            <numerusform>Cut %lld item; press Ctrl+V in another folder to move it there</numerusform>
            <numerusform>Cut %lld items; press Ctrl+V in another folder to move them there</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已加回相册 %lld 项</source>
        <translation>
            <numerusform>Added %lld item back to the album</numerusform>
            <numerusform>Added %lld items back to the album</numerusform>
        </translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Canceled</translation>
    </message>
    <message numerus="yes">
        <source>已取消 %lld 个</source>
        <translation>
            <numerusform>%lld canceled</numerusform>
            <numerusform>%lld canceled</numerusform>
        </translation>
    </message>
    <message>
        <source>已取消。</source>
        <translation>Canceled.</translation>
    </message>
    <message>
        <source>已取消复制</source>
        <translation>Copy canceled</translation>
    </message>
    <message>
        <source>已取消导出。</source>
        <translation>Export canceled.</translation>
    </message>
    <message>
        <source>已取消撤销%@，可再按 Ctrl+Z 撤销</source>
        <translation>Stopped undoing %@; press Ctrl+Z to undo again</translation>
    </message>
    <message>
        <source>已取消撤销复制，可再按 Ctrl+Z 撤销</source>
        <translation>Stopped undoing the copy; press Ctrl+Z to undo again</translation>
    </message>
    <message>
        <source>已取消撤销移动，可再按 Ctrl+Z 撤销</source>
        <translation>Stopped undoing the move; press Ctrl+Z to undo again</translation>
    </message>
    <message>
        <source>已取消移动</source>
        <translation>Move canceled</translation>
    </message>
    <message>
        <source>已取消设置桌面图片。</source>
        <translation>Setting the wallpaper was canceled.</translation>
    </message>
    <message>
        <source>已取消，剩余未处理</source>
        <translation>Canceled; the rest weren't processed</translation>
    </message>
    <message>
        <source>已另存副本：%@</source>
        <translation>Saved a copy: %@</translation>
    </message>
    <message>
        <source>已另存副本：%@，Ctrl+Z 撤销</source>
        <translation>Saved a copy: %@. Ctrl+Z to undo</translation>
    </message>
    <message>
        <source>已另存：%@</source>
        <translation>Saved: %@</translation>
    </message>
    <message>
        <source>已另存：%@，Ctrl+Z 撤销</source>
        <translation>Saved: %@. Ctrl+Z to undo</translation>
    </message>
    <message>
        <source>已固定到快速访问：%@</source>
        <translation>Pinned &quot;%@&quot;</translation>
    </message>
    <message numerus="yes">
        <source>已复制 %lld 项，%lld 项失败，Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Copied %1$lld item, %2$lld failed. Ctrl+Z to undo</numerusform>
            <numerusform>Copied %1$lld items, %2$lld failed. Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已复制 %lld 项，Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Copied %lld item. Ctrl+Z to undo</numerusform>
            <numerusform>Copied %lld items. Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message>
        <source>已复制图片，到聊天窗口按 Ctrl+V 粘贴</source>
        <translation>Image copied; press Ctrl+V in a chat window to paste it</translation>
    </message>
    <message numerus="yes">
        <source>已完成 %lld 张：%@</source>
        <translation>
            <numerusform>Done (%lld): %@</numerusform>
            <numerusform>Done (%lld): %@</numerusform>
        </translation>
    </message>
    <message>
        <source>已截帧：%@</source>
        <translation>Frame captured: %@</translation>
    </message>
    <message>
        <source>已截帧：%@，Ctrl+Z 撤销</source>
        <translation>Frame captured: %@. Ctrl+Z to undo</translation>
    </message>
    <message numerus="yes">
        <source>已拷贝 %lld 项，到目标文件夹按 Ctrl+V 粘贴</source>
        <translation>
            <numerusform>Copied %lld item; press Ctrl+V in another folder to paste</numerusform>
            <numerusform>Copied %lld items; press Ctrl+V in another folder to paste</numerusform>
        </translation>
    </message>
    <message>
        <source>已拷贝路径</source>
        <translation>Path copied</translation>
    </message>
    <message>
        <source>已撤销%@：原图已放回（编辑结果在废纸篓中），Ctrl+Shift+Z 重做</source>
        <translation>Undid %@: the original is back (the edited version is in the Trash). Ctrl+Shift+Z to redo</translation>
    </message>
    <message>
        <source>已撤销“%@”，Ctrl+Shift+Z 重做</source>
        <translation>Undid &quot;%@&quot;. Ctrl+Shift+Z to redo</translation>
    </message>
    <message>
        <source>已撤销“%@”：名称改回“%@”，Ctrl+Shift+Z 重做</source>
        <translation>Undid &quot;%1$@&quot;: the name is &quot;%2$@&quot; again. Ctrl+Shift+Z to redo</translation>
    </message>
    <message numerus="yes">
        <source>已撤销复制 %lld 项</source>
        <translation>
            <numerusform>Undid copying %lld item</numerusform>
            <numerusform>Undid copying %lld items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已撤销复制 %lld 项，Ctrl+Shift+Z 重做</source>
        <translation>
            <numerusform>Undid copying %lld item. Ctrl+Shift+Z to redo</numerusform>
            <numerusform>Undid copying %lld items. Ctrl+Shift+Z to redo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已撤销批量处理：%lld 张原图已放回（处理结果在废纸篓中），Ctrl+Shift+Z 重做</source>
        <translation>
            <numerusform>Undid the batch: %lld original is back (the processed file is in the Trash). Ctrl+Shift+Z to redo</numerusform>
            <numerusform>Undid the batch: %lld originals are back (the processed files are in the Trash). Ctrl+Shift+Z to redo</numerusform>
        </translation>
    </message>
    <message>
        <source>已撤销新建文件夹“%@”，Ctrl+Shift+Z 重做</source>
        <translation>Undid creating folder &quot;%@&quot;. Ctrl+Shift+Z to redo</translation>
    </message>
    <message>
        <source>已撤销添加到相册“%@”，Ctrl+Shift+Z 重做</source>
        <translation>Undid adding to album &quot;%@&quot;. Ctrl+Shift+Z to redo</translation>
    </message>
    <message numerus="yes">
        <source>已撤销移动 %lld 项</source>
        <translation>
            <numerusform>Undid moving %lld item</numerusform>
            <numerusform>Undid moving %lld items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已撤销移动 %lld 项，Ctrl+Shift+Z 重做</source>
        <translation>
            <numerusform>Undid moving %lld item. Ctrl+Shift+Z to redo</numerusform>
            <numerusform>Undid moving %lld items. Ctrl+Shift+Z to redo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已放回原处 %lld 项</source>
        <translation>
            <numerusform>Restored %lld item</numerusform>
            <numerusform>Restored %lld items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已放回原处 %lld 项（位于“%@”）</source>
        <translation>
            <numerusform>Restored %lld item (in &quot;%@&quot;)</numerusform>
            <numerusform>Restored %lld items (in &quot;%@&quot;)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已放回原处 %lld 项（位于“%@”），Ctrl+Shift+Z 重做</source>
        <translation>
            <numerusform>Restored %lld item (in &quot;%@&quot;). Ctrl+Shift+Z to redo</numerusform>
            <numerusform>Restored %lld items (in &quot;%@&quot;). Ctrl+Shift+Z to redo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已放回原处 %lld 项，Ctrl+Shift+Z 重做</source>
        <translation>
            <numerusform>Restored %lld item. Ctrl+Shift+Z to redo</numerusform>
            <numerusform>Restored %lld items. Ctrl+Shift+Z to redo</numerusform>
        </translation>
    </message>
    <message>
        <source>已新建文件夹“%@”，Ctrl+Z 撤销</source>
        <translation>Created folder &quot;%@&quot;. Ctrl+Z to undo</translation>
    </message>
    <message>
        <source>已新建相册“%@”</source>
        <translation>Created album &quot;%@&quot;</translation>
    </message>
    <message>
        <source>已是默认看图软件</source>
        <translation>Lumvex is the default image viewer</translation>
    </message>
    <message>
        <source>已暂停　空格继续　Esc 退出</source>
        <translation>Paused   Space resumes   Esc exits</translation>
    </message>
    <message>
        <source>已替换的原图在废纸篓中；关闭面板后在主窗口按 Ctrl+Z 可撤销这次替换（原图放回原处）。</source>
        <translation>The replaced originals are in the Trash; after closing this window, press Ctrl+Z in the main window to undo the replacement (the originals come back).</translation>
    </message>
    <message>
        <source>已有同名的项目</source>
        <translation>an item with that name already exists</translation>
    </message>
    <message numerus="yes">
        <source>已添加 %lld 项到“%@”（%lld 项本来就在），Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Added %1$lld item to &quot;%@&quot; (%2$lld already there). Ctrl+Z to undo</numerusform>
            <numerusform>Added %1$lld items to &quot;%@&quot; (%2$lld already there). Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已添加 %lld 项到“%@”，Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Added %lld item to &quot;%@&quot;. Ctrl+Z to undo</numerusform>
            <numerusform>Added %lld items to &quot;%@&quot;. Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已移到废纸篓 %lld 项</source>
        <translation>
            <numerusform>Moved %lld item to the Trash</numerusform>
            <numerusform>Moved %lld items to the Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已移到废纸篓 %lld 项，%lld 项失败</source>
        <translation>
            <numerusform>Moved %1$lld item to the Trash, %2$lld failed</numerusform>
            <numerusform>Moved %1$lld items to the Trash, %2$lld failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已移到废纸篓 %lld 项，%lld 项失败，Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Moved %1$lld item to the Trash, %2$lld failed. Ctrl+Z to undo</numerusform>
            <numerusform>Moved %1$lld items to the Trash, %2$lld failed. Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已移到废纸篓 %lld 项，Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Moved %lld item to the Trash. Ctrl+Z to undo</numerusform>
            <numerusform>Moved %lld items to the Trash. Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已移动 %lld 项（%lld 项已从原磁盘删除原件），%lld 项失败，Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Moved %1$lld item (%2$lld deleted from the source disk), %3$lld failed. Ctrl+Z to undo</numerusform>
            <numerusform>Moved %1$lld items (%2$lld deleted from the source disk), %3$lld failed. Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已移动 %lld 项（%lld 项已从原磁盘删除原件），Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Moved %1$lld item (%2$lld deleted from the source disk). Ctrl+Z to undo</numerusform>
            <numerusform>Moved %1$lld items (%2$lld deleted from the source disk). Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已移动 %lld 项，%lld 项失败，Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Moved %1$lld item, %2$lld failed. Ctrl+Z to undo</numerusform>
            <numerusform>Moved %1$lld items, %2$lld failed. Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已移动 %lld 项，Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Moved %lld item. Ctrl+Z to undo</numerusform>
            <numerusform>Moved %lld items. Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message>
        <source>已移动，裁剪 %@ × %@，位于 %@, %@</source>
        <translation>Moved, crop %1$@ × %2$@ at %3$@, %4$@</translation>
    </message>
    <message>
        <source>已覆盖原图（原图在废纸篓中可放回）</source>
        <translation>Replaced the original (it's in the Trash and can be restored)</translation>
    </message>
    <message>
        <source>已覆盖原图（原图在废纸篓中可放回），Ctrl+Z 撤销</source>
        <translation>Replaced the original (it's in the Trash and can be restored). Ctrl+Z to undo</translation>
    </message>
    <message>
        <source>已设为桌面壁纸：%@（之后移走或删除这张图，壁纸会恢复默认）</source>
        <translation>Wallpaper set: %@ (moving or deleting this image later restores the default wallpaper)</translation>
    </message>
    <message numerus="yes">
        <source>已选 %lld 项</source>
        <translation>
            <numerusform>%lld item selected</numerusform>
            <numerusform>%lld items selected</numerusform>
        </translation>
    </message>
    <message>
        <source>已选 ✓</source>
        <translation>Selected ✓</translation>
    </message>
    <message>
        <source>已重做%@（原图在废纸篓中），Ctrl+Z 撤销</source>
        <translation>Redid %@ (the original is in the Trash). Ctrl+Z to undo</translation>
    </message>
    <message>
        <source>已重做“%@”，Ctrl+Z 撤销</source>
        <translation>Redid &quot;%@&quot;. Ctrl+Z to undo</translation>
    </message>
    <message>
        <source>已重做“%@”：已重命名为“%@”，Ctrl+Z 撤销</source>
        <translation>Redid &quot;%1$@&quot;: renamed to &quot;%2$@&quot;. Ctrl+Z to undo</translation>
    </message>
    <message numerus="yes">
        <source>已重做批量处理：%lld 张（原图在废纸篓中），Ctrl+Z 撤销</source>
        <translation>
            <numerusform>Redid the batch: %lld image (the original is in the Trash). Ctrl+Z to undo</numerusform>
            <numerusform>Redid the batch: %lld images (the originals are in the Trash). Ctrl+Z to undo</numerusform>
        </translation>
    </message>
    <message>
        <source>已重命名为 %@，Ctrl+Z 撤销</source>
        <translation>Renamed to &quot;%@&quot;. Ctrl+Z to undo</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>幻灯片放映</source>
        <translation>Slideshow</translation>
    </message>
    <message>
        <source>序号位数：</source>
        <translation>Digits: </translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>应用裁剪</source>
        <translation>Apply Crop</translation>
    </message>
    <message>
        <source>废纸篓里找不到“%@”的原图，可能已被清空或手动移走。当前文件保持不动。</source>
        <translation>The original of &quot;%@&quot; isn't in the Trash; it might have been emptied or moved by hand. The current file was left as it is.</translation>
    </message>
    <message>
        <source>废纸篓里找不到“%@”的编辑结果，可能已被清空或手动移走。当前文件保持不动。</source>
        <translation>The edited version of &quot;%@&quot; isn't in the Trash; it might have been emptied or moved by hand. The current file was left as it is.</translation>
    </message>
    <message>
        <source>废纸篓里找不到“%@”，可能已被清空或手动移走</source>
        <translation>&quot;%@&quot; isn't in the Trash; it might have been emptied or moved by hand</translation>
    </message>
    <message>
        <source>开始压缩</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>开始处理</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>当前版本 %@</source>
        <translation>Current version %@</translation>
    </message>
    <message>
        <source>当前系统不支持输出此格式</source>
        <translation>This system can't write this format</translation>
    </message>
    <message>
        <source>影响下次打开 Lumvex 时的初始状态</source>
        <translation>Applies the next time Lumvex opens</translation>
    </message>
    <message>
        <source>影片</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>待压缩</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>总是另存副本</source>
        <translation>Always save a copy</translation>
    </message>
    <message>
        <source>总是覆盖原图</source>
        <translation>Always replace the original</translation>
    </message>
    <message>
        <source>悬浮玻璃</source>
        <translation>Glass</translation>
    </message>
    <message numerus="yes">
        <source>成功 %lld 个</source>
        <translation>
            <numerusform>%lld succeeded</numerusform>
            <numerusform>%lld succeeded</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>成功 %lld 张</source>
        <translation>
            <numerusform>%lld succeeded</numerusform>
            <numerusform>%lld succeeded</numerusform>
        </translation>
    </message>
    <message>
        <source>截取当前画面，存为 JPEG</source>
        <translation>Capture the current frame as JPEG</translation>
    </message>
    <message>
        <source>截帧</source>
        <translation>Capture Frame</translation>
    </message>
    <message>
        <source>截帧失败</source>
        <translation>Couldn't capture the frame</translation>
    </message>
    <message>
        <source>所有文件 (%@)</source>
        <translation>All files (%@)</translation>
    </message>
    <message>
        <source>打印…</source>
        <translation>Print…</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>打开文件夹…</source>
        <translation>Open Folder…</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>打开设置窗口（Ctrl+,）：语言、文件操作、键盘、幻灯片放映等</source>
        <translation>Open Preferences (Ctrl+,): language, file operations, keyboard, slideshow and more</translation>
    </message>
    <message>
        <source>批处理</source>
        <translation>Batch</translation>
    </message>
    <message>
        <source>批量压缩当前文件夹的全部视频</source>
        <translation>Compress every video in this folder</translation>
    </message>
    <message>
        <source>批量压缩当前文件夹的全部视频…</source>
        <translation>Compress All Videos in This Folder…</translation>
    </message>
    <message>
        <source>批量压缩视频</source>
        <translation>Compress Videos</translation>
    </message>
    <message>
        <source>批量压缩视频…</source>
        <translation>Compress Videos…</translation>
    </message>
    <message numerus="yes">
        <source>批量压缩视频（%lld）…</source>
        <translation>
            <numerusform>Compress %lld Video…</numerusform>
            <numerusform>Compress %lld Videos…</numerusform>
        </translation>
    </message>
    <message>
        <source>批量压缩选中的视频</source>
        <translation>Compress the selected videos</translation>
    </message>
    <message>
        <source>批量压缩选中的视频…</source>
        <translation>Compress Selected Videos…</translation>
    </message>
    <message>
        <source>批量处理</source>
        <translation>Batch Processing</translation>
    </message>
    <message>
        <source>批量处理当前文件夹的全部图片</source>
        <translation>Batch process every image in this folder</translation>
    </message>
    <message>
        <source>批量处理当前文件夹的全部图片…</source>
        <translation>Batch Process All Images in This Folder…</translation>
    </message>
    <message>
        <source>批量处理的撤销 / 重做还没完成</source>
        <translation>Undoing or redoing the batch hasn't finished</translation>
    </message>
    <message>
        <source>批量处理选中的图片</source>
        <translation>Batch process the selected images</translation>
    </message>
    <message>
        <source>批量处理选中的图片…</source>
        <translation>Batch Process Selected Images…</translation>
    </message>
    <message numerus="yes">
        <source>批量处理（%lld 张）…</source>
        <translation>
            <numerusform>Batch Process %lld Image…</numerusform>
            <numerusform>Batch Process %lld Images…</numerusform>
        </translation>
    </message>
    <message>
        <source>批量添加 Logo 水印</source>
        <translation>Add a logo watermark</translation>
    </message>
    <message>
        <source>批量添加水印…</source>
        <translation>Batch Watermark…</translation>
    </message>
    <message numerus="yes">
        <source>批量添加水印（%lld 张）…</source>
        <translation>
            <numerusform>Watermark %lld Image…</numerusform>
            <numerusform>Watermark %lld Images…</numerusform>
        </translation>
    </message>
    <message>
        <source>批量调整（旋转、翻转、色彩、锐化 / 模糊）</source>
        <translation>Batch adjust (rotate, flip, color, sharpen / blur)</translation>
    </message>
    <message>
        <source>找不到 %@。</source>
        <translation>Can't find %@.</translation>
    </message>
    <message>
        <source>找不到 lumvex.desktop</source>
        <translation>lumvex.desktop not found</translation>
    </message>
    <message>
        <source>找不到“%@”，无法设为桌面图片。</source>
        <translation>&quot;%@&quot; can't be found, so it can't be set as the wallpaper.</translation>
    </message>
    <message>
        <source>找不到文件夹：%@（可能已被删除、移到废纸篓，或所在磁盘未连接；可右键取消固定）</source>
        <translation>Folder not found: %@ (it might have been deleted, moved to the Trash, or be on a disconnected disk; right-click to unpin it)</translation>
    </message>
    <message>
        <source>找不到路径：%@</source>
        <translation>Path not found: %@</translation>
    </message>
    <message numerus="yes">
        <source>找到 %lld 项（共 %lld 项）</source>
        <translation>
            <numerusform>Found %1$lld file of %2$lld</numerusform>
            <numerusform>Found %1$lld files of %2$lld</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>找到 %lld 项（共 %lld 项），按下箭头键转到“%@”</source>
        <translation>
            <numerusform>Found %1$lld file of %2$lld; Down goes to &quot;%1$@&quot;</numerusform>
            <numerusform>Found %1$lld files of %2$lld; Down goes to &quot;%1$@&quot;</numerusform>
        </translation>
    </message>
    <message>
        <source>把 JPEG、PNG、HEIC、WebP、GIF、TIFF、BMP 等常见图片的默认打开程序设为 Lumvex，之后在文件管理器里双击图片就用 Lumvex 打开。RAW 和视频不改。想换回来：在文件管理器里右键一张图片，在“打开方式”或“属性”里选别的程序并设为默认。</source>
        <translation>Makes Lumvex the default program for common images such as JPEG, PNG, HEIC, WebP, GIF, TIFF and BMP, so double-clicking an image in the file manager opens Lumvex. RAW files and videos are left alone. To switch back, right-click an image in the file manager and pick another program as the default under &quot;Open With&quot; or &quot;Properties&quot;.</translation>
    </message>
    <message>
        <source>拍摄位置</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>拖动框选裁剪范围</source>
        <translation>Drag to select the crop area</translation>
    </message>
    <message>
        <source>拖动移动位置；拖右下角圆点缩放，拖顶部圆点旋转。</source>
        <translation>Drag to move; drag the bottom-right dot to resize and the top dot to rotate.</translation>
    </message>
    <message>
        <source>拖动绘制；点击已有标注可选中/拖动，Delete 删除选中</source>
        <translation>Drag to draw; click a mark to select or drag it, Delete removes the selection</translation>
    </message>
    <message>
        <source>拖动黄色手柄，或按 ← → 移动、↑ ↓ 换手柄
Shift+← → 一秒，Page Up/Down 十秒，Home/End 到两端
Enter 或“修剪”另存为副本，Esc 或“取消”放弃</source>
        <translation>Drag the yellow handles, or press ← → to move a handle, ↑ ↓ to switch handles
Shift+← → moves one second, Page Up/Down ten seconds, Home/End go to the ends
Enter or &quot;Trim&quot; saves a copy, Esc or &quot;Cancel&quot; discards it</translation>
    </message>
    <message>
        <source>拷贝</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>拷贝文件</source>
        <translation>Copy File</translation>
    </message>
    <message>
        <source>拷贝路径</source>
        <translation>Copy Path</translation>
    </message>
    <message numerus="yes">
        <source>拷贝（%lld 项）</source>
        <translation>
            <numerusform>Copy %lld Item</numerusform>
            <numerusform>Copy %lld Items</numerusform>
        </translation>
    </message>
    <message>
        <source>拷贝（Ctrl+C）</source>
        <translation>Copy (Ctrl+C)</translation>
    </message>
    <message>
        <source>指定文件夹</source>
        <translation>Chosen folder</translation>
    </message>
    <message>
        <source>指针位置：%1，%2
按 Esc 取消</source>
        <translation>Pointer at %1, %2
Press Esc to cancel</translation>
    </message>
    <message>
        <source>按宽度（像素）</source>
        <translation>By width (pixels)</translation>
    </message>
    <message>
        <source>按百分比（%）</source>
        <translation>By percentage (%)</translation>
    </message>
    <message>
        <source>按规则重命名（前缀 + 序号）</source>
        <translation>Rename by pattern (prefix + number)</translation>
    </message>
    <message>
        <source>按长边（像素）</source>
        <translation>By long edge (pixels)</translation>
    </message>
    <message>
        <source>按高度（像素）</source>
        <translation>By height (pixels)</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>排序方式</source>
        <translation>Sort By</translation>
    </message>
    <message>
        <source>排序顺序</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>搜索文件名</source>
        <translation>Search file names</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>撤销%@</source>
        <translation>Undo %@</translation>
    </message>
    <message numerus="yes">
        <source>撤销批量处理时有 %lld 张没有处理</source>
        <translation>
            <numerusform>%lld image wasn't processed while undoing the batch</numerusform>
            <numerusform>%lld images weren't processed while undoing the batch</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>撤销批量处理（%lld 张）？</source>
        <translation>
            <numerusform>Undo the batch (%lld image)?</numerusform>
            <numerusform>Undo the batch (%lld images)?</numerusform>
        </translation>
    </message>
    <message>
        <source>播放 / 暂停（空格）</source>
        <translation>Play / pause (Space)</translation>
    </message>
    <message>
        <source>播放进度</source>
        <translation>Playback position</translation>
    </message>
    <message>
        <source>播放速度</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>播放速度：%@</source>
        <translation>Playback speed: %@</translation>
    </message>
    <message>
        <source>操作不被允许</source>
        <translation>operation not permitted</translation>
    </message>
    <message>
        <source>操作被中断</source>
        <translation>the operation was interrupted</translation>
    </message>
    <message>
        <source>操作超时</source>
        <translation>the operation timed out</translation>
    </message>
    <message>
        <source>改为显示文件夹 %@。</source>
        <translation>Showing the folder %@ instead.</translation>
    </message>
    <message>
        <source>放大（+）</source>
        <translation>Zoom in (+)</translation>
    </message>
    <message>
        <source>放弃</source>
        <translation>Discard</translation>
    </message>
    <message numerus="yes">
        <source>放弃添加的水印？</source>
        <translation>
            <numerusform>Discard the added watermark?</numerusform>
            <numerusform>Discard the added watermarks?</numerusform>
        </translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>数据库出错（错误码 %lld）</source>
        <translation>Database error (code %lld)</translation>
    </message>
    <message>
        <source>数据库文件已损坏</source>
        <translation>The database file is damaged</translation>
    </message>
    <message>
        <source>数据库是只读的</source>
        <translation>The database is read-only</translation>
    </message>
    <message>
        <source>数据库正被占用，请稍后再试</source>
        <translation>The database is busy; try again later</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>文件不完整或已损坏</source>
        <translation>the file is incomplete or damaged</translation>
    </message>
    <message>
        <source>文件保存在 %@。</source>
        <translation>The file is saved at %@.</translation>
    </message>
    <message>
        <source>文件信息</source>
        <translation>File Info</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>文件名不能包含 / 或 :</source>
        <translation>A file name can't contain / or :</translation>
    </message>
    <message>
        <source>文件名：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>文件夹不是空的</source>
        <translation>the folder isn't empty</translation>
    </message>
    <message>
        <source>文件夹名称不能以“.”开头（会变成隐藏文件夹）</source>
        <translation>A folder name can't start with &quot;.&quot; (that would hide the folder)</translation>
    </message>
    <message>
        <source>文件夹名称不能包含 / 或 :</source>
        <translation>A folder name can't contain / or :</translation>
    </message>
    <message>
        <source>文件夹已不存在：%@</source>
        <translation>The folder no longer exists: %@</translation>
    </message>
    <message>
        <source>文件夹颜色</source>
        <translation>Folder color</translation>
    </message>
    <message>
        <source>文件夹：</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>文件已在别处更改</source>
        <translation>The file was changed elsewhere</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>文件操作</source>
        <translation>File Operations</translation>
    </message>
    <message>
        <source>文件是空的</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>文件里没有视频轨道。</source>
        <translation>The file has no video track.</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>文字内容</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>文字图层：%@</source>
        <translation>Text layer: %@</translation>
    </message>
    <message>
        <source>文字标注</source>
        <translation>Text label</translation>
    </message>
    <message>
        <source>文字标注：%@</source>
        <translation>Text label: %@</translation>
    </message>
    <message>
        <source>文字水印</source>
        <translation>Text watermark</translation>
    </message>
    <message>
        <source>文稿</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>新主题在重新打开窗口后生效。</source>
        <translation>The new theme applies when the window reopens.</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>新建文件夹…</source>
        <translation>New Folder…</translation>
    </message>
    <message>
        <source>新建文件夹失败：%@</source>
        <translation>Couldn't create the folder: %@</translation>
    </message>
    <message>
        <source>新建相册</source>
        <translation>New Album</translation>
    </message>
    <message>
        <source>新建相册…</source>
        <translation>New Album…</translation>
    </message>
    <message>
        <source>新建相册失败：%@</source>
        <translation>Couldn't create the album: %@</translation>
    </message>
    <message>
        <source>新的相册名称：</source>
        <translation>New album name:</translation>
    </message>
    <message>
        <source>方向键移动裁剪框（第一次按下时选中整张图片），Shift+方向键移动十倍距离，Ctrl+方向键移动右边或下边</source>
        <translation>Arrow keys move the frame (the first press selects the whole image), Shift+arrow ten times as far, Ctrl+arrow the right or bottom edge</translation>
    </message>
    <message>
        <source>方案名称</source>
        <translation>Preset name</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>旋转 / 亮度 / 对比度 / 饱和度（A）</source>
        <translation>Rotate / brightness / contrast / saturation (A)</translation>
    </message>
    <message>
        <source>旋转后如何处理画面？</source>
        <translation>What should happen to the image after rotating?</translation>
    </message>
    <message>
        <source>旋转画布</source>
        <translation>Rotating the canvas</translation>
    </message>
    <message>
        <source>旋转视频</source>
        <translation>Rotate Video</translation>
    </message>
    <message>
        <source>旋转角度</source>
        <translation>Rotation angle</translation>
    </message>
    <message>
        <source>无位置信息</source>
        <translation>No location</translation>
    </message>
    <message>
        <source>无效的参数</source>
        <translation>invalid argument</translation>
    </message>
    <message>
        <source>无效的显示尺寸</source>
        <translation>Invalid display size</translation>
    </message>
    <message>
        <source>无法保存设置：%@</source>
        <translation>Couldn't save the settings: %@</translation>
    </message>
    <message>
        <source>无法写入照片信息</source>
        <translation>Couldn't write the photo information</translation>
    </message>
    <message>
        <source>无法创建图片文件。</source>
        <translation>Couldn't create the image file.</translation>
    </message>
    <message>
        <source>无法创建输出文件夹：%@</source>
        <translation>Couldn't create the output folder: %@</translation>
    </message>
    <message>
        <source>无法加载图片</source>
        <translation>Couldn't load the image</translation>
    </message>
    <message>
        <source>无法在状态文件夹“%@”中记下这次替换（%@），原图未改动</source>
        <translation>Couldn't record the replacement in the state folder &quot;%1$@&quot; (%2$@); the photo is unchanged</translation>
    </message>
    <message>
        <source>无法打印“%@”</source>
        <translation>Couldn't print &quot;%@&quot;</translation>
    </message>
    <message>
        <source>无法打开</source>
        <translation>Couldn't open</translation>
    </message>
    <message>
        <source>无法打开地图</source>
        <translation>Couldn't open the map</translation>
    </message>
    <message>
        <source>无法打开地图，请稍后重试。</source>
        <translation>Couldn't open the map; please try again later.</translation>
    </message>
    <message>
        <source>无法打开数据库</source>
        <translation>Couldn't open the database</translation>
    </message>
    <message>
        <source>无法打开资料库 %@。这次新建的相册和加入相册的照片只保存在内存里，退出 Lumvex 后会丢失。</source>
        <translation>The album library %@ couldn't be opened. Albums you create and photos you add to albums now are kept in memory only and are lost when you quit Lumvex.</translation>
    </message>
    <message>
        <source>无法打开这个文件夹：%@（%@）</source>
        <translation>Couldn't open this folder: %1$@ (%2$@)</translation>
    </message>
    <message>
        <source>无法打开邮件程序</source>
        <translation>Couldn't open the mail program</translation>
    </message>
    <message>
        <source>无法打开：%@</source>
        <translation>Couldn't open: %@</translation>
    </message>
    <message>
        <source>无法生成压缩文件（错误 %lld）</source>
        <translation>Couldn't create the zip archive (error %lld)</translation>
    </message>
    <message>
        <source>无法移动原图到废纸篓：%@</source>
        <translation>Couldn't move the original to the Trash: %@</translation>
    </message>
    <message>
        <source>无法解码视频轨道</source>
        <translation>Couldn't decode the video track</translation>
    </message>
    <message>
        <source>无法设为桌面壁纸</source>
        <translation>Couldn't set the wallpaper</translation>
    </message>
    <message>
        <source>无法访问文件</source>
        <translation>can't access the file</translation>
    </message>
    <message>
        <source>无法读取图片</source>
        <translation>Couldn't read the image</translation>
    </message>
    <message>
        <source>无法读取这张图片</source>
        <translation>Couldn't read this image</translation>
    </message>
    <message>
        <source>无法读取：%@</source>
        <translation>Couldn't read: %@</translation>
    </message>
    <message>
        <source>无法载入视频播放组件 %@，应用内不能播放视频</source>
        <translation>Couldn't load the video playback library %@, so videos can't be played here</translation>
    </message>
    <message>
        <source>无法预览该文件</source>
        <translation>Can't preview this file</translation>
    </message>
    <message>
        <source>无记录</source>
        <translation>No Recent Folders</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>View</translation>
    </message>
    <message>
        <source>显示侧栏</source>
        <translation>Show Sidebar</translation>
    </message>
    <message>
        <source>显示信息面板</source>
        <translation>Show Info Panel</translation>
    </message>
    <message>
        <source>显示模式</source>
        <translation>View Mode</translation>
    </message>
    <message>
        <source>显示的仍是原来的相册。</source>
        <translation>The previous album is still shown.</translation>
    </message>
    <message>
        <source>显示设置</source>
        <translation>View Options</translation>
    </message>
    <message>
        <source>显示隐藏文件</source>
        <translation>Show Hidden Files</translation>
    </message>
    <message>
        <source>暂时无法完成，请稍后再试</source>
        <translation>can't finish right now; try again later</translation>
    </message>
    <message>
        <source>更多</source>
        <translation>More</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message numerus="yes">
        <source>替换 %lld 张原图？</source>
        <translation>
            <numerusform>Replace %lld original?</numerusform>
            <numerusform>Replace %lld originals?</numerusform>
        </translation>
    </message>
    <message>
        <source>替换原图</source>
        <translation>Replace originals</translation>
    </message>
    <message>
        <source>替换原图前需要确认</source>
        <translation>Confirm before replacing originals</translation>
    </message>
    <message>
        <source>替换时原图会先移到废纸篓（可放回），再写入处理结果。</source>
        <translation>When replacing, each original goes to the Trash first (you can restore it), then the result is written.</translation>
    </message>
    <message>
        <source>替换，以后不再提醒</source>
        <translation>Replace, Don't Ask Again</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>最近打开的文件夹</source>
        <translation>Recent Folders</translation>
    </message>
    <message numerus="yes">
        <source>有 %lld 个项目因名称无法识别而未显示</source>
        <translation>
            <numerusform>%lld item isn't shown because its name can't be read</numerusform>
            <numerusform>%lld items aren't shown because their names can't be read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %lld 个项目没有复制成功</source>
        <translation>
            <numerusform>%lld item wasn't copied</numerusform>
            <numerusform>%lld items weren't copied</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %lld 个项目没有放回原处</source>
        <translation>
            <numerusform>%lld item wasn't restored</numerusform>
            <numerusform>%lld items weren't restored</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %lld 个项目没有移到废纸篓</source>
        <translation>
            <numerusform>%lld item wasn't moved to the Trash</numerusform>
            <numerusform>%lld items weren't moved to the Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %lld 个项目没有移动成功</source>
        <translation>
            <numerusform>%lld item wasn't moved</numerusform>
            <numerusform>%lld items weren't moved</numerusform>
        </translation>
    </message>
    <message>
        <source>未命名方案</source>
        <translation>Untitled preset</translation>
    </message>
    <message numerus="yes">
        <source>未处理 %lld 张：%@</source>
        <translation>
            <numerusform>Not processed (%lld): %@</numerusform>
            <numerusform>Not processed (%lld): %@</numerusform>
        </translation>
    </message>
    <message>
        <source>未知原因</source>
        <translation>Unknown reason</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>未选择文件</source>
        <translation>No file selected</translation>
    </message>
    <message>
        <source>未选择文件夹</source>
        <translation>No folder selected</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message>
        <source>标注</source>
        <translation>Markup</translation>
    </message>
    <message>
        <source>标注…</source>
        <translation>Mark Up…</translation>
    </message>
    <message>
        <source>标注保存失败</source>
        <translation>Couldn't save the markup</translation>
    </message>
    <message>
        <source>标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）</source>
        <translation>Mark up (arrow / rectangle / ellipse / pen / text)</translation>
    </message>
    <message>
        <source>根据画面整体亮度自动估算一组参数，仍可继续手动微调</source>
        <translation>Estimates settings from the image's overall brightness; you can still fine-tune them</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>桌面</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>桌面拒绝了设置桌面图片的请求。</source>
        <translation>The desktop refused to set the wallpaper.</translation>
    </message>
    <message>
        <source>桌面没有保存这项设置。</source>
        <translation>The desktop didn't save this setting.</translation>
    </message>
    <message>
        <source>桌面没有回应设置桌面图片的请求。</source>
        <translation>The desktop didn't answer the request to set the wallpaper.</translation>
    </message>
    <message>
        <source>检查更新…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>模糊</source>
        <translation>Blur</translation>
    </message>
    <message>
        <source>橙色</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>正在保存…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>正在停止…</source>
        <translation>Stopping…</translation>
    </message>
    <message numerus="yes">
        <source>正在停止…等待 %lld 张处理完</source>
        <translation>
            <numerusform>Stopping… waiting for %lld image to finish</numerusform>
            <numerusform>Stopping… waiting for %lld images to finish</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>正在停止…等待 %lld 张处理完。正在编码的 HEIC/AVIF 图片无法中断，需等它编码完成</source>
        <translation>
            <numerusform>Stopping… waiting for %lld image to finish. HEIC and AVIF images can't be interrupted while they're being encoded, so stopping waits until their encoding ends</numerusform>
            <numerusform>Stopping… waiting for %lld images to finish. HEIC and AVIF images can't be interrupted while they're being encoded, so stopping waits until their encoding ends</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>正在停止…等待 %lld 张处理完。正在编码的 HEIC/AVIF 图片无法中断，预计还需约 %lld 秒</source>
        <translation>
            <numerusform>Stopping… waiting for %1$lld image to finish. HEIC and AVIF images can't be interrupted while they're being encoded (about %2$lld s left)</numerusform>
            <numerusform>Stopping… waiting for %1$lld images to finish. HEIC and AVIF images can't be interrupted while they're being encoded (about %2$lld s left)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>正在准备复制 %lld 项…</source>
        <translation>
            <numerusform>Preparing to copy %lld item…</numerusform>
            <numerusform>Preparing to copy %lld items…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>正在准备移动 %lld 项…</source>
        <translation>
            <numerusform>Preparing to move %lld item…</numerusform>
            <numerusform>Preparing to move %lld items…</numerusform>
        </translation>
    </message>
    <message>
        <source>正在处理…</source>
        <translation>Processing…</translation>
    </message>
    <message numerus="yes">
        <source>正在复制 %lld 项…</source>
        <translation>
            <numerusform>Copying %lld item…</numerusform>
            <numerusform>Copying %lld items…</numerusform>
        </translation>
    </message>
    <message>
        <source>正在导出 %lld%</source>
        <translation>Exporting %lld%</translation>
    </message>
    <message>
        <source>正在截帧…</source>
        <translation>Capturing frame…</translation>
    </message>
    <message>
        <source>正在打开“%@”…</source>
        <translation>Opening &quot;%@&quot;…</translation>
    </message>
    <message>
        <source>正在扫描…</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>正在撤销批处理…</source>
        <translation>Undoing the batch…</translation>
    </message>
    <message>
        <source>正在撤销批处理… %@ / %@</source>
        <translation>Undoing the batch… %1$@ / %2$@</translation>
    </message>
    <message>
        <source>正在放回原处… %@ / %@</source>
        <translation>Restoring… %1$@ / %2$@</translation>
    </message>
    <message numerus="yes">
        <source>正在查看拖入的 %lld 项…</source>
        <translation>
            <numerusform>Checking %lld dropped item…</numerusform>
            <numerusform>Checking %lld dropped items…</numerusform>
        </translation>
    </message>
    <message>
        <source>正在检查…</source>
        <translation>Checking…</translation>
    </message>
    <message numerus="yes">
        <source>正在添加 %lld 项到“%@”…</source>
        <translation>
            <numerusform>Adding %lld item to &quot;%@&quot;…</numerusform>
            <numerusform>Adding %lld items to &quot;%@&quot;…</numerusform>
        </translation>
    </message>
    <message>
        <source>正在移到废纸篓… %@ / %@</source>
        <translation>Moving to the Trash… %1$@ / %2$@</translation>
    </message>
    <message numerus="yes">
        <source>正在移动 %lld 项…</source>
        <translation>
            <numerusform>Moving %lld item…</numerusform>
            <numerusform>Moving %lld items…</numerusform>
        </translation>
    </message>
    <message>
        <source>正在编辑、批处理、压缩或拷贝，完成或取消后才能重新打开。</source>
        <translation>An edit, batch, compression or copy is running; finish or cancel it before relaunching.</translation>
    </message>
    <message>
        <source>正在编辑图片（标注、裁剪或调整），完成或取消后才能切换主题。</source>
        <translation>An image is being edited (markup, crop or adjust); finish or cancel it before switching themes.</translation>
    </message>
    <message>
        <source>正在被使用</source>
        <translation>in use</translation>
    </message>
    <message>
        <source>正在读取位置信息…</source>
        <translation>Reading the location…</translation>
    </message>
    <message>
        <source>正在重做批处理…</source>
        <translation>Redoing the batch…</translation>
    </message>
    <message>
        <source>正在重做批处理… %@ / %@</source>
        <translation>Redoing the batch… %1$@ / %2$@</translation>
    </message>
    <message>
        <source>正角度顺时针，范围 −180° 至 +180°，可输入小数。回车仅确认角度。</source>
        <translation>Positive is clockwise, from −180° to +180°; decimals allowed. Enter only confirms the angle.</translation>
    </message>
    <message>
        <source>此文件夹是空的</source>
        <translation>This folder is empty</translation>
    </message>
    <message>
        <source>此电脑</source>
        <translation>This Computer</translation>
    </message>
    <message numerus="yes">
        <source>每张停留 %lld 秒</source>
        <translation>
            <numerusform>%lld second per slide</numerusform>
            <numerusform>%lld seconds per slide</numerusform>
        </translation>
    </message>
    <message>
        <source>每张停留时间</source>
        <translation>Time per slide</translation>
    </message>
    <message>
        <source>每张原图会先移到废纸篓（可放回），再写入处理结果。可在“设置”中重新开启此提醒。</source>
        <translation>Each original goes to the Trash first (you can restore it), then the result is written. You can turn this reminder back on in Preferences.</translation>
    </message>
    <message>
        <source>每次询问</source>
        <translation>Ask every time</translation>
    </message>
    <message>
        <source>水印 / Logo</source>
        <translation>Watermark / Logo</translation>
    </message>
    <message>
        <source>水印保存失败</source>
        <translation>Couldn't save the watermark</translation>
    </message>
    <message>
        <source>水印图层</source>
        <translation>Watermark Layers</translation>
    </message>
    <message>
        <source>水印文字</source>
        <translation>Watermark text</translation>
    </message>
    <message>
        <source>水印方案无法读取，原内容已另存为“%@”。</source>
        <translation>The watermark presets couldn't be read; their contents were saved as &quot;%@&quot;.</translation>
    </message>
    <message>
        <source>水印方案无法读取，原内容没能另存（%@）。</source>
        <translation>The watermark presets couldn't be read, and their contents couldn't be set aside (%@).</translation>
    </message>
    <message>
        <source>水印画布</source>
        <translation>Watermark canvas</translation>
    </message>
    <message>
        <source>水印编辑</source>
        <translation>Watermark Editor</translation>
    </message>
    <message>
        <source>水平翻转</source>
        <translation>Flip Horizontal</translation>
    </message>
    <message>
        <source>水平翻转（左右镜像）</source>
        <translation>Flip horizontal (mirror left and right)</translation>
    </message>
    <message>
        <source>水平翻转：左边换到右边，像照镜子</source>
        <translation>Flip horizontal: left becomes right, like a mirror</translation>
    </message>
    <message>
        <source>水平边距</source>
        <translation>Horizontal margin</translation>
    </message>
    <message>
        <source>没有全部改成功：%@</source>
        <translation>Not everything was changed: %@</translation>
    </message>
    <message>
        <source>没有写入“%@”的权限</source>
        <translation>No permission to write &quot;%@&quot;</translation>
    </message>
    <message>
        <source>没有可以加进相册的文件</source>
        <translation>Nothing here can go into an album</translation>
    </message>
    <message>
        <source>没有打开文件夹 %@ 的权限。</source>
        <translation>No permission to open the folder %@.</translation>
    </message>
    <message>
        <source>没有找到匹配“%@”的文件</source>
        <translation>No files match &quot;%@&quot;</translation>
    </message>
    <message>
        <source>没有撤销%@</source>
        <translation>Couldn't undo %@</translation>
    </message>
    <message>
        <source>没有撤销复制</source>
        <translation>The copy wasn't undone</translation>
    </message>
    <message>
        <source>没有撤销移动</source>
        <translation>The move wasn't undone</translation>
    </message>
    <message>
        <source>没有文件管理器响应，无法显示“%@”。</source>
        <translation>No file manager responded, so &quot;%@&quot; can't be shown.</translation>
    </message>
    <message numerus="yes">
        <source>没有文件管理器响应，无法显示“%@”和另外 %lld 项。</source>
        <translation>
            <numerusform>No file manager responded, so &quot;%@&quot; and %lld other item can't be shown.</numerusform>
            <numerusform>No file manager responded, so &quot;%@&quot; and %lld other items can't be shown.</numerusform>
        </translation>
    </message>
    <message>
        <source>没有文件管理器响应，无法显示文件。</source>
        <translation>No file manager responded, so the file can't be shown.</translation>
    </message>
    <message>
        <source>没有有效的裁剪选区</source>
        <translation>No valid crop area</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>no permission</translation>
    </message>
    <message>
        <source>没有权限打开这个文件夹：%@</source>
        <translation>No permission to open this folder: %@</translation>
    </message>
    <message>
        <source>没有权限读取该文件</source>
        <translation>No permission to read this file</translation>
    </message>
    <message>
        <source>没有标注内容</source>
        <translation>Nothing is marked up</translation>
    </message>
    <message>
        <source>没有水印图层</source>
        <translation>No watermark layers</translation>
    </message>
    <message>
        <source>没有读取 %@ 的权限。</source>
        <translation>No permission to read %@.</translation>
    </message>
    <message>
        <source>没有读取 %@ 的权限：不能打开它所在的文件夹 %@。</source>
        <translation>No permission to read %1$@: the folder it is in, %2$@, can't be opened.</translation>
    </message>
    <message>
        <source>没有重做%@</source>
        <translation>Couldn't redo %@</translation>
    </message>
    <message>
        <source>没有需要保存的调整</source>
        <translation>No adjustments to save</translation>
    </message>
    <message>
        <source>没有需要复制的项目</source>
        <translation>Nothing to copy</translation>
    </message>
    <message>
        <source>没能保存界面语言设置：%@</source>
        <translation>Couldn't save the language setting: %@</translation>
    </message>
    <message>
        <source>没能导出诊断信息</source>
        <translation>Couldn't export diagnostics</translation>
    </message>
    <message>
        <source>没能打开邮件程序</source>
        <translation>Couldn't open the mail program</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>浏览、查看和简单编辑图片与视频</source>
        <translation>Browse, view and lightly edit images and videos</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>添加 Logo…</source>
        <translation>Add Logo…</translation>
    </message>
    <message>
        <source>添加到相册</source>
        <translation>Add to Album</translation>
    </message>
    <message>
        <source>添加到相册失败：%@</source>
        <translation>Couldn't add to the album: %@</translation>
    </message>
    <message>
        <source>添加图片…</source>
        <translation>Add Image…</translation>
    </message>
    <message>
        <source>添加文字</source>
        <translation>Add Text</translation>
    </message>
    <message>
        <source>添加水印</source>
        <translation>Add Watermark</translation>
    </message>
    <message>
        <source>添加水印…</source>
        <translation>Add Watermark…</translation>
    </message>
    <message>
        <source>清理找不到的照片</source>
        <translation>Remove Missing Photos</translation>
    </message>
    <message numerus="yes">
        <source>清理找不到的照片（%lld 项）</source>
        <translation>
            <numerusform>Remove %lld Missing Photo</numerusform>
            <numerusform>Remove %lld Missing Photos</numerusform>
        </translation>
    </message>
    <message>
        <source>清除搜索</source>
        <translation>Clear search</translation>
    </message>
    <message>
        <source>清除记录</source>
        <translation>Clear Recent</translation>
    </message>
    <message>
        <source>渲染失败</source>
        <translation>Rendering failed</translation>
    </message>
    <message>
        <source>用其他应用打开…</source>
        <translation>Open with Other App…</translation>
    </message>
    <message>
        <source>用法：lumvex [选项] [--] [文件或文件夹…]
打开文件所在的文件夹并选中这些文件；Lumvex 已在运行时，交给正在运行的窗口。

选项：
  -h, --help     显示本帮助并退出
  -v, --version  显示版本并退出
  --             之后的参数都是文件名，即使以“-”开头
</source>
        <translation>Usage: lumvex [options] [--] [file or folder…]
Opens the files' folder and selects them; when Lumvex is running already, hands them to its window.

Options:
  -h, --help     Show this help and exit
  -v, --version  Show the version and exit
  --             Take every later argument as a file name, even one starting with &quot;-&quot;
</translation>
    </message>
    <message>
        <source>用默认应用打开</source>
        <translation>Open with Default App</translation>
    </message>
    <message numerus="yes">
        <source>由于原位置存在同名文件，无法完全撤销，副本已保留在目标位置。</source>
        <translation>
            <numerusform>A file of the same name is in the original place, so this can't be fully undone; the copy stays at the destination.</numerusform>
            <numerusform>Files of the same names are in the original places, so this can't be fully undone; the copies stay at the destination.</numerusform>
        </translation>
    </message>
    <message>
        <source>画笔</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>目标位置留下了不完整的“%@”（可能是 0 字节的空文件），Lumvex 不会永久删除文件，请在文件管理器里手动删除：%@</source>
        <translation>An incomplete &quot;%1$@&quot; was left at the destination (maybe an empty 0-byte file). Lumvex never deletes files permanently; please delete it in the file manager: %2$@</translation>
    </message>
    <message>
        <source>目标位置的“%@”没能移到废纸篓，所以没有替换（不会覆盖已有文件）</source>
        <translation>&quot;%@&quot; at the destination couldn't be moved to the Trash, so it wasn't replaced (existing files are never overwritten)</translation>
    </message>
    <message>
        <source>直接删除：文件复制到目标位置、核对大小一致后，从%@删除原件（和文件管理器的移动一致）。

备份到本机废纸篓：先把原件复制一份到这台电脑的废纸篓，再从%@删除。多一份可找回的备份，但大文件要多传一遍、占用本机空间。

两种方式都可以按 Ctrl+Z 撤销。这个选择会记住，可以在“设置 › 文件操作”里修改。</source>
        <translation>Delete: once copied and checked for size, the originals are deleted from %1$@ (as the file manager does when moving).

Back up to the local Trash: the originals are first copied to this computer's Trash, then deleted from %2$@. You get a backup you can restore, but large files travel twice and take local space.

Both can be undone with Ctrl+Z. Lumvex remembers this choice; change it in Preferences › File Operations.</translation>
    </message>
    <message>
        <source>相册</source>
        <translation>Albums</translation>
    </message>
    <message>
        <source>相册只记录照片在哪里，不会移动或复制文件。名称：</source>
        <translation>An album only remembers where photos are; it never moves or copies files. Name:</translation>
    </message>
    <message>
        <source>相册名称</source>
        <translation>Album name</translation>
    </message>
    <message>
        <source>相册已重命名为“%@”</source>
        <translation>Album renamed to &quot;%@&quot;</translation>
    </message>
    <message>
        <source>相册是空的，删除后不能撤销。</source>
        <translation>The album is empty. Deleting it can't be undone.</translation>
    </message>
    <message numerus="yes">
        <source>相册里的 %lld 项不会被删除，照片仍在原来的文件夹里。删除相册后不能撤销。</source>
        <translation>
            <numerusform>The album's %lld item won't be deleted; the photo stays in its folder. Deleting an album can't be undone.</numerusform>
            <numerusform>The album's %lld items won't be deleted; the photos stay in their folders. Deleting an album can't be undone.</numerusform>
        </translation>
    </message>
    <message>
        <source>看图软件</source>
        <translation>Image Viewer</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>确认数量</source>
        <translation>Confirmation threshold</translation>
    </message>
    <message>
        <source>磁盘是只读的</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>not enough disk space</translation>
    </message>
    <message>
        <source>示例：%@</source>
        <translation>Example: %@</translation>
    </message>
    <message>
        <source>移到废纸篓</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <source>移到废纸篓后，可以按 Ctrl+Z 撤销，或在废纸篓里用“放回原处”恢复。</source>
        <translation>After moving to the Trash, press Ctrl+Z to undo, or use Restore in the Trash.</translation>
    </message>
    <message>
        <source>移到废纸篓（%@）</source>
        <translation>Move to Trash (%@)</translation>
    </message>
    <message numerus="yes">
        <source>移到废纸篓（%lld 项）</source>
        <translation>
            <numerusform>Move %lld Item to Trash</numerusform>
            <numerusform>Move %lld Items to Trash</numerusform>
        </translation>
    </message>
    <message>
        <source>移到废纸篓：文件会从原来的文件夹移到废纸篓，所有相册里都不再显示。</source>
        <translation>Move to Trash: the file moves from its folder to the Trash and leaves every album.</translation>
    </message>
    <message>
        <source>移到废纸篓：这些文件会从原来的文件夹移到废纸篓，所有相册里都不再显示。</source>
        <translation>Move to Trash: the files move from their folders to the Trash and leave every album.</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>移动，原件备份到本机废纸篓</source>
        <translation>Move, Back Up Originals to Trash</translation>
    </message>
    <message>
        <source>移动，并删除原件</source>
        <translation>Move and Delete Originals</translation>
    </message>
    <message>
        <source>空格暂停　← / → 切换　Esc 退出</source>
        <translation>Space pauses   ← / → switch   Esc exits</translation>
    </message>
    <message>
        <source>空格键在图片中央放置所选工具的标注（文字会打开输入框），Delete 删除选中的标注，Ctrl+Z 撤销上一个标注，Enter 保存，Esc 取消</source>
        <translation>Space places the chosen tool's mark in the middle of the image (&quot;Text&quot; opens a field to type in), Delete removes the selected mark, Ctrl+Z undoes the last mark, Enter saves, Esc cancels</translation>
    </message>
    <message>
        <source>立体黏土</source>
        <translation>Clay</translation>
    </message>
    <message>
        <source>立体黏土主题会读每个子文件夹里最新的三张图，画在文件夹上。网络盘上每读一个文件都要等网络，默认不读，文件夹显示为空。</source>
        <translation>The Clay theme draws the newest three images of each subfolder on the folder. On a network disk every file read waits for the network, so this is off by default and folders show empty.</translation>
    </message>
    <message>
        <source>立即检查</source>
        <translation>Check Now</translation>
    </message>
    <message>
        <source>立即重新打开</source>
        <translation>Restart Now</translation>
    </message>
    <message>
        <source>立即重新打开窗口</source>
        <translation>Reopen Window Now</translation>
    </message>
    <message>
        <source>符号链接层数太多</source>
        <translation>too many levels of symbolic links</translation>
    </message>
    <message>
        <source>箭头</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>类型：</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>粗细</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>粘贴到当前文件夹（Ctrl+V）</source>
        <translation>Paste into this folder (Ctrl+V)</translation>
    </message>
    <message>
        <source>系统不支持此操作</source>
        <translation>the system doesn't support this operation</translation>
    </message>
    <message>
        <source>系统不支持读取这种格式（%@）</source>
        <translation>this system can't read this format (%@)</translation>
    </message>
    <message>
        <source>系统打不开这个视频（编码不支持，或扩展名和实际格式不符、文件已损坏）</source>
        <translation>The system can't open this video (unsupported codec, a wrong extension, or a damaged file)</translation>
    </message>
    <message>
        <source>系统无法导出这种格式的视频。</source>
        <translation>The system can't export video in this format.</translation>
    </message>
    <message>
        <source>系统蓝</source>
        <translation>System blue</translation>
    </message>
    <message>
        <source>系统错误（错误码 %lld）</source>
        <translation>system error (code %lld)</translation>
    </message>
    <message>
        <source>红</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>红：</source>
        <translation>Red:</translation>
    </message>
    <message>
        <source>纬度</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>经典</source>
        <translation>Classic</translation>
    </message>
    <message>
        <source>经典黄</source>
        <translation>Classic yellow</translation>
    </message>
    <message>
        <source>经度</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>结果与原图放在同一文件夹；重名时自动加序号，不覆盖任何文件。</source>
        <translation>Results go in the same folder as the originals; a number is added on a name clash, so no file is overwritten.</translation>
    </message>
    <message>
        <source>结果保存为新文件，原图不会被修改；重名时自动加序号，不覆盖任何文件。</source>
        <translation>Results are saved as new files and the originals aren't changed; a number is added on a name clash, so no file is overwritten.</translation>
    </message>
    <message>
        <source>统一输出 mp4，另存在原视频旁边（名称-压缩.mp4），不改动原文件。分辨率按短边算，只缩小不放大；码率不会超过原视频。音频转为 AAC 128 kbps。</source>
        <translation>Always writes MP4, saved next to the original (name-compressed.mp4); the original isn't changed. Resolution applies to the short edge and never upscales; the bit rate never exceeds the original's. Audio becomes AAC 128 kbps.</translation>
    </message>
    <message>
        <source>继续播放</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>继续编辑</source>
        <translation>Keep Editing</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>绿：</source>
        <translation>Green:</translation>
    </message>
    <message>
        <source>编码</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>编码器不支持这组设置</source>
        <translation>The encoder doesn't support these settings</translation>
    </message>
    <message>
        <source>编码失败</source>
        <translation>Encoding failed</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>编辑时信息面板自动收起</source>
        <translation>Hide info panel while editing</translation>
    </message>
    <message>
        <source>编辑（裁剪等）</source>
        <translation>Editing (Crop and More)</translation>
    </message>
    <message>
        <source>缩小（−）</source>
        <translation>Zoom out (−)</translation>
    </message>
    <message>
        <source>网盘（NAS 等）没有废纸篓，移动后原件进不了废纸篓。直接删除：和文件管理器、资源管理器一致，复制完成并核对大小一致后才删。备份到本机废纸篓：多一份可找回的备份，但大文件要多传一遍、占本机空间。两种方式都可以 Ctrl+Z 撤销。</source>
        <translation>Network disks (NAS and the like) have no Trash, so moved originals can't go there. Delete: like the file manager, originals are deleted only after the copy finishes and the sizes match. Back up to the local Trash: an extra copy you can restore, but large files travel twice and take local space. Both can be undone with Ctrl+Z.</translation>
    </message>
    <message>
        <source>网络盘上显示文件夹预览</source>
        <translation>Folder previews on network disks</translation>
    </message>
    <message>
        <source>网络盘上的文件已失效</source>
        <translation>the file on the network disk is no longer valid</translation>
    </message>
    <message>
        <source>网络连接不可用</source>
        <translation>the network is unavailable</translation>
    </message>
    <message>
        <source>翻转（镜像）</source>
        <translation>Flip (mirror)</translation>
    </message>
    <message>
        <source>自动下载并安装更新</source>
        <translation>Download and install updates automatically</translation>
    </message>
    <message>
        <source>自动检查更新</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>自动裁掉空白</source>
        <translation>Crop Empty Corners</translation>
    </message>
    <message>
        <source>自动（按分辨率推荐）</source>
        <translation>Auto (by resolution)</translation>
    </message>
    <message>
        <source>自定颜色</source>
        <translation>Custom colors</translation>
    </message>
    <message>
        <source>色相</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>色相：</source>
        <translation>Hue:</translation>
    </message>
    <message>
        <source>范围 5%–300%；可放大或缩小，放大最高到原图的 300%。</source>
        <translation>Range 5%–300%; can enlarge or shrink, up to 300% of the original.</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>蓝：</source>
        <translation>Blue:</translation>
    </message>
    <message numerus="yes">
        <source>被替换的 %lld 个文件会从废纸篓放回原处。</source>
        <translation>
            <numerusform>The %lld replaced file comes back from the Trash to where it was.</numerusform>
            <numerusform>The %lld replaced files come back from the Trash to where they were.</numerusform>
        </translation>
    </message>
    <message>
        <source>被替换的“%@”会从废纸篓放回原处。</source>
        <translation>The replaced &quot;%@&quot; comes back from the Trash to where it was.</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>裁剪 %@ × %@，位于 %@, %@</source>
        <translation>Crop %1$@ × %2$@ at %3$@, %4$@</translation>
    </message>
    <message>
        <source>裁剪…</source>
        <translation>Crop…</translation>
    </message>
    <message>
        <source>裁剪保存失败</source>
        <translation>Couldn't save the crop</translation>
    </message>
    <message>
        <source>裁剪范围</source>
        <translation>Crop area</translation>
    </message>
    <message>
        <source>裁剪范围太小</source>
        <translation>The crop is too small</translation>
    </message>
    <message>
        <source>要从相册“%@”移除“%@”，还是把文件移到废纸篓？</source>
        <translation>Remove &quot;%2$@&quot; from the album &quot;%1$@&quot;, or move the file to the Trash?</translation>
    </message>
    <message numerus="yes">
        <source>要从相册“%@”移除这 %lld 项，还是把文件移到废纸篓？</source>
        <translation>
            <numerusform>Remove %lld item from the album &quot;%@&quot;, or move the file to the Trash?</numerusform>
            <numerusform>Remove these %lld items from the album &quot;%@&quot;, or move the files to the Trash?</numerusform>
        </translation>
    </message>
    <message>
        <source>要删除相册“%@”吗？</source>
        <translation>Delete the album &quot;%@&quot;?</translation>
    </message>
    <message>
        <source>要将“%@”移到废纸篓吗？</source>
        <translation>Move &quot;%@&quot; to the Trash?</translation>
    </message>
    <message>
        <source>要将“%@”移到废纸篓，并放回被它替换的文件吗？</source>
        <translation>Move &quot;%@&quot; to the Trash and put back the file it replaced?</translation>
    </message>
    <message numerus="yes">
        <source>要将这 %lld 个项目移到废纸篓吗？</source>
        <translation>
            <numerusform>Move %lld item to the Trash?</numerusform>
            <numerusform>Move these %lld items to the Trash?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>要将这 %lld 个项目移到废纸篓，并放回被替换的文件吗？</source>
        <translation>
            <numerusform>Move %lld item to the Trash and put back the file it replaced?</numerusform>
            <numerusform>Move these %lld items to the Trash and put back the files they replaced?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>要把这 %lld 个项目复制到“%@”吗？</source>
        <translation>
            <numerusform>Copy %lld item to &quot;%@&quot;?</numerusform>
            <numerusform>Copy these %lld items to &quot;%@&quot;?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>要把这 %lld 个项目移动到“%@”吗？</source>
        <translation>
            <numerusform>Move %lld item to &quot;%@&quot;?</numerusform>
            <numerusform>Move these %lld items to &quot;%@&quot;?</numerusform>
        </translation>
    </message>
    <message>
        <source>要放入的：%@
已有的：%@

替换：已有的项目移到废纸篓（可 Ctrl+Z 撤销）。
跳过：这一项不处理。
保留两者：要放入的项目自动改名为“名称 (2)”。</source>
        <translation>Incoming: %1$@
Existing: %2$@

Replace: the existing item goes to the Trash (Ctrl+Z undoes it).
Skip: this item is left out.
Keep Both: the incoming item is renamed to &quot;name (2)&quot;.</translation>
    </message>
    <message>
        <source>覆盖原图</source>
        <translation>Replace Original</translation>
    </message>
    <message>
        <source>覆盖时原图会先移到废纸篓（可放回），再写入编辑结果。</source>
        <translation>When replacing, the original goes to the Trash first (you can restore it), then the edit is written.</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>视频不支持旋转</source>
        <translation>Rotate isn't available for videos</translation>
    </message>
    <message>
        <source>视频不支持标注</source>
        <translation>Markup isn't available for videos</translation>
    </message>
    <message>
        <source>视频不支持裁剪</source>
        <translation>Crop isn't available for videos</translation>
    </message>
    <message>
        <source>视频不支持调整</source>
        <translation>Adjust isn't available for videos</translation>
    </message>
    <message>
        <source>视频另存失败</source>
        <translation>Couldn't save the video</translation>
    </message>
    <message>
        <source>视频播放组件无法启动，应用内不能播放视频</source>
        <translation>The video playback library couldn't start, so videos can't be played here</translation>
    </message>
    <message>
        <source>视频码率</source>
        <translation>Video bit rate</translation>
    </message>
    <message>
        <source>视频，%@</source>
        <translation>Video, %@</translation>
    </message>
    <message>
        <source>解码失败</source>
        <translation>Decoding failed</translation>
    </message>
    <message>
        <source>记住我的选择</source>
        <translation>Remember my choice</translation>
    </message>
    <message>
        <source>记住此选择，下次不再询问</source>
        <translation>Remember my choice</translation>
    </message>
    <message>
        <source>设为桌面壁纸</source>
        <translation>Set as Wallpaper</translation>
    </message>
    <message>
        <source>设为默认看图软件</source>
        <translation>Make Default Image Viewer</translation>
    </message>
    <message>
        <source>设备不存在或未连接</source>
        <translation>the device doesn't exist or isn't connected</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>设置…</source>
        <translation>Preferences…</translation>
    </message>
    <message>
        <source>设置文件夹“%@”不存在</source>
        <translation>The settings folder &quot;%@&quot; doesn't exist</translation>
    </message>
    <message>
        <source>设置文件无法读取</source>
        <translation>The settings file can't be read</translation>
    </message>
    <message>
        <source>设置文件里还是原来的语言</source>
        <translation>The settings file still holds the previous language</translation>
    </message>
    <message>
        <source>要停止正在进行的工作并退出吗？</source>
        <translation>Stop the work under way and quit?</translation>
    </message>
    <message>
        <source>正在批处理、拷贝或移动文件。Lumvex 会等正在处理的这一项完成后再停止并退出，已经完成的都会保留。</source>
        <translation>Files are being processed, copied or moved. Lumvex stops and quits once the item under way is done; everything already done is kept.</translation>
    </message>
    <message>
        <source>停止并退出</source>
        <translation>Stop and Quit</translation>
    </message>
    <message>
        <source>正在保存编辑。停止并退出会放弃这次保存，原文件保持原样。</source>
        <translation>An edit is being saved. &quot;Stop and Quit&quot; abandons this save and leaves the original file as it was.</translation>
    </message>
    <message>
        <source>诊断信息已导出</source>
        <translation>Diagnostics Exported</translation>
    </message>
    <message>
        <source>详细信息</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>请到 %@ 报告问题，可以附上用“帮助 › 导出诊断信息…”导出的 zip 文件。</source>
        <translation>Please report the problem at %@. You can attach the zip file that Help › Export Diagnostics… makes.</translation>
    </message>
    <message>
        <source>请把问题描述和诊断 zip 发送到 %@。</source>
        <translation>Please send the problem description and the diagnostics zip to %@.</translation>
    </message>
    <message>
        <source>请描述遇到的问题，以及出现问题前做了哪些操作：</source>
        <translation>Please describe the problem and what you did before it happened:</translation>
    </message>
    <message>
        <source>读写数据库时出错</source>
        <translation>Error reading or writing the database</translation>
    </message>
    <message>
        <source>读写磁盘时出错</source>
        <translation>error reading or writing the disk</translation>
    </message>
    <message>
        <source>调整</source>
        <translation>Adjust</translation>
    </message>
    <message>
        <source>调整保存失败</source>
        <translation>Couldn't save the adjustments</translation>
    </message>
    <message>
        <source>调整失败</source>
        <translation>Adjusting failed</translation>
    </message>
    <message>
        <source>调整方式</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>资源库</source>
        <translation>Places</translation>
    </message>
    <message>
        <source>起始序号</source>
        <translation>Start at</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>路径中有一项不是文件夹</source>
        <translation>part of the path isn't a folder</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>Skip</translation>
    </message>
    <message numerus="yes">
        <source>跳过 %lld 个（格式不支持）</source>
        <translation>
            <numerusform>%lld skipped (unsupported format)</numerusform>
            <numerusform>%lld skipped (unsupported format)</numerusform>
        </translation>
    </message>
    <message>
        <source>转换 / 调整大小…</source>
        <translation>Convert and Resize…</translation>
    </message>
    <message>
        <source>软件更新</source>
        <translation>Software Updates</translation>
    </message>
    <message>
        <source>输入文件名中的文字，筛选当前文件夹</source>
        <translation>Type part of a file name to show only the matching files in this folder</translation>
    </message>
    <message>
        <source>输入新的文件名（含扩展名）：</source>
        <translation>Enter a new file name (with extension):</translation>
    </message>
    <message>
        <source>输入路径后按回车</source>
        <translation>Type a path and press Enter</translation>
    </message>
    <message>
        <source>输出位置</source>
        <translation>Output Location</translation>
    </message>
    <message>
        <source>输出格式</source>
        <translation>Output Format</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>还不是默认看图软件</source>
        <translation>Lumvex isn't the default image viewer yet</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>还没有崩溃报告。
Lumvex 会在崩溃后的下一次启动时保存报告。</source>
        <translation>No crash reports yet.
Lumvex stores a report at the next start after a crash.</translation>
    </message>
    <message>
        <source>还没有添加 Logo 图层，建议使用透明背景的 PNG。</source>
        <translation>No logo layers yet; a PNG with a transparent background works best.</translation>
    </message>
    <message>
        <source>还没有添加内容，点击右上角“添加文字”或“添加图片…”。图片建议使用透明背景的 PNG。</source>
        <translation>Nothing here yet; click &quot;Add Text&quot; or &quot;Add Image…&quot; at the top right. For images, a PNG with a transparent background works best.</translation>
    </message>
    <message>
        <source>这一项已经在“%@”里了</source>
        <translation>This item is already in &quot;%@&quot;</translation>
    </message>
    <message>
        <source>这不是图片文件，或扩展名和实际格式不符</source>
        <translation>it isn't an image, or its extension doesn't match its real format</translation>
    </message>
    <message>
        <source>这个文件保持不动。</source>
        <translation>The file was left as it is.</translation>
    </message>
    <message>
        <source>这个文件保持原样，没有被删除。所在磁盘可能没有废纸篓（如部分 U 盘、网络盘），Lumvex 不会永久删除文件；如确实要删除，请在文件管理器中处理。</source>
        <translation>The file was left as it is, not deleted. Its disk might have no Trash (some USB sticks and network disks); Lumvex never deletes files permanently. To delete it anyway, use the file manager.</translation>
    </message>
    <message>
        <source>这个文件里没有视频轨道。</source>
        <translation>This file has no video track.</translation>
    </message>
    <message>
        <source>这个桌面环境不支持设置桌面图片。</source>
        <translation>This desktop environment can't set the wallpaper.</translation>
    </message>
    <message>
        <source>这个相册里还没有照片</source>
        <translation>No photos in this album yet</translation>
    </message>
    <message>
        <source>这个磁盘</source>
        <translation>This disk</translation>
    </message>
    <message>
        <source>这个磁盘不支持此操作</source>
        <translation>this disk doesn't support this operation</translation>
    </message>
    <message>
        <source>这个视频的编码无法在应用内播放</source>
        <translation>This video's codec can't be played here</translation>
    </message>
    <message>
        <source>这个项目已经在当前文件夹里</source>
        <translation>This item is already in this folder</translation>
    </message>
    <message>
        <source>这些文件保持不动。</source>
        <translation>These files were left as they are.</translation>
    </message>
    <message>
        <source>这些文件保持原样，没有被删除。所在磁盘可能没有废纸篓（如部分 U 盘、网络盘），Lumvex 不会永久删除文件；如确实要删除，请在文件管理器中处理。</source>
        <translation>These files were left as they are, not deleted. Their disk might have no Trash (some USB sticks and network disks); Lumvex never deletes files permanently. To delete them anyway, use the file manager.</translation>
    </message>
    <message>
        <source>这些项目已经在“%@”里了</source>
        <translation>These items are already in &quot;%@&quot;</translation>
    </message>
    <message>
        <source>这些项目已经在当前文件夹里</source>
        <translation>These items are already in this folder</translation>
    </message>
    <message>
        <source>这批处理结果会移到废纸篓，原图从废纸篓放回原处。</source>
        <translation>The processed files go to the Trash and the originals come back from the Trash.</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>this is a folder</translation>
    </message>
    <message>
        <source>这种格式不支持旋转</source>
        <translation>Rotate isn't available for this format</translation>
    </message>
    <message>
        <source>这种格式不支持标注</source>
        <translation>Markup isn't available for this format</translation>
    </message>
    <message>
        <source>这种格式不支持裁剪</source>
        <translation>Crop isn't available for this format</translation>
    </message>
    <message>
        <source>这种格式不支持调整</source>
        <translation>Adjust isn't available for this format</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Exit full screen</translation>
    </message>
    <message>
        <source>退出对比（ESC）</source>
        <translation>Exit Compare (Esc)</translation>
    </message>
    <message>
        <source>适应窗口</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>适应窗口（0）</source>
        <translation>Fit to window (0)</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>选择 Logo 图片（建议透明背景 PNG）</source>
        <translation>Choose a logo image (a PNG with a transparent background is best)</translation>
    </message>
    <message>
        <source>选择“替换”时原来的同名项目已移到废纸篓，没能自动放回，可以在废纸篓里找回</source>
        <translation>When you chose Replace, the existing item went to the Trash and couldn't be restored automatically; you can restore it from the Trash</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>选择批处理结果的保存文件夹</source>
        <translation>Choose a folder for the processed images</translation>
    </message>
    <message>
        <source>选择要作为水印的图片（建议透明背景 PNG）</source>
        <translation>Choose an image for the watermark (a PNG with a transparent background is best)</translation>
    </message>
    <message>
        <source>选择颜色</source>
        <translation>Choose a Color</translation>
    </message>
    <message>
        <source>透明度</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>通过邮件发送…</source>
        <translation>Send by Email…</translation>
    </message>
    <message>
        <source>部分图片放大倍数超过 300%</source>
        <translation>Some images would be enlarged beyond 300%</translation>
    </message>
    <message numerus="yes">
        <source>部分格式已用 Lumvex 打开（%lld / %lld）</source>
        <translation>
            <numerusform>Lumvex is the default for %1$lld of %2$lld formats</numerusform>
            <numerusform>Lumvex is the default for %1$lld of %2$lld formats</numerusform>
        </translation>
    </message>
    <message>
        <source>部分项目在网络盘上，网络盘通常没有废纸篓，这些项目可能无法删除。Lumvex 不会永久删除文件。</source>
        <translation>Some items are on a network disk, which usually has no Trash, so moving them to the Trash might fail. Lumvex never deletes files permanently.</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>重做%@</source>
        <translation>Redo %@</translation>
    </message>
    <message numerus="yes">
        <source>重做批量处理时有 %lld 张没有处理</source>
        <translation>
            <numerusform>%lld image wasn't processed while redoing the batch</numerusform>
            <numerusform>%lld images weren't processed while redoing the batch</numerusform>
        </translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>重命名…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>重命名失败：%@</source>
        <translation>Couldn't rename: %@</translation>
    </message>
    <message>
        <source>重命名相册</source>
        <translation>Rename Album</translation>
    </message>
    <message>
        <source>重命名相册…</source>
        <translation>Rename Album…</translation>
    </message>
    <message>
        <source>重命名相册失败：%@</source>
        <translation>Couldn't rename the album: %@</translation>
    </message>
    <message>
        <source>重新压缩（仅对 JPG/HEIC/WebP 等可压缩原图生效）</source>
        <translation>Re-encode (only for formats like JPG, HEIC and WebP)</translation>
    </message>
    <message>
        <source>重新打开 Lumvex 后生效。</source>
        <translation>Takes effect after Lumvex restarts.</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>链接数已达上限</source>
        <translation>too many links</translation>
    </message>
    <message>
        <source>锐化</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>键盘</source>
        <translation>Keyboard</translation>
    </message>
    <message>
        <source>降序</source>
        <translation>Descending</translation>
    </message>
    <message>
        <source>隐藏侧栏</source>
        <translation>Hide Sidebar</translation>
    </message>
    <message>
        <source>隐藏信息面板</source>
        <translation>Hide Info Panel</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>顺序</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>预览（第一张图片）</source>
        <translation>Preview (first image)</translation>
    </message>
    <message>
        <source>预设</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>颜色代码：</source>
        <translation>Color code:</translation>
    </message>
    <message>
        <source>颜色模式</source>
        <translation>Color mode</translation>
    </message>
    <message>
        <source>饱和度</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>饱和度：</source>
        <translation>Saturation:</translation>
    </message>
    <message>
        <source>黄色</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>默认显示信息面板</source>
        <translation>Show info panel by default</translation>
    </message>
    <message>
        <source>默认看图软件</source>
        <translation>Default Image Viewer</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>，去掉了 %lld 条无法处理的音轨</source>
        <translation>
            <numerusform>, dropped %lld audio track it couldn't handle</numerusform>
            <numerusform>, dropped %lld audio tracks it couldn't handle</numerusform>
        </translation>
    </message>
</context>
</TS>
