<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>Lumvex</name>
    <message>
        <source> - 副本</source>
        <translation> - 複製</translation>
    </message>
    <message>
        <source> - 副本 (%lld)</source>
        <translation> - 複製 (%lld)</translation>
    </message>
    <message>
        <source> 截帧 %@</source>
        <translation> 影格 %@</translation>
    </message>
    <message>
        <source>%1
找不到这个文件夹。
请检查文件夹名称是否正确。</source>
        <translation>%1
找不到這個資料夾。
請檢查資料夾名稱是否正確。</translation>
    </message>
    <message>
        <source>%@ → %@</source>
        <translation>%1$@ → %2$@</translation>
    </message>
    <message>
        <source>%@ 文件</source>
        <translation>%@ 檔案</translation>
    </message>
    <message>
        <source>%@ 等 %lld 项。</source>
        <translation>%@ 等 %lld 項。</translation>
    </message>
    <message>
        <source>%@ 等。</source>
        <translation>%@ 等。</translation>
    </message>
    <message>
        <source>%@。</source>
        <translation>%@。</translation>
    </message>
    <message>
        <source>%@。原件“%@”保持原样，没有被移动或删除</source>
        <translation>%1$@。原件「%2$@」保持原樣，沒有被移動或刪除</translation>
    </message>
    <message>
        <source>%@已放置，位于 %@, %@</source>
        <translation>%1$@已放置，位於 %2$@，%3$@</translation>
    </message>
    <message>
        <source>%@是网络磁盘，没有废纸篓。移动后，那里的原件怎么处理？</source>
        <translation>%@是網路磁碟，沒有垃圾桶。移動後，那裡的原件怎麼處理？</translation>
    </message>
    <message>
        <source>%@（%@）</source>
        <translation>%1$@（%2$@）</translation>
    </message>
    <message>
        <source>%@（文件夹不能加进相册，已跳过 %lld 项）</source>
        <translation>%@（資料夾不能加進相簿，已跳過 %lld 項）</translation>
    </message>
    <message>
        <source>%@，%@</source>
        <translation>%1$@，%2$@</translation>
    </message>
    <message>
        <source>%@，升序</source>
        <translation>%@，遞增</translation>
    </message>
    <message>
        <source>%@，降序</source>
        <translation>%@，遞減</translation>
    </message>
    <message>
        <source>%@：%@</source>
        <translation>%1$@：%2$@</translation>
    </message>
    <message>
        <source>%@；“%@”也没能放回原处（%@），仍在废纸篓中</source>
        <translation>%1$@；「%2$@」也未能還原（%3$@），仍在垃圾桶中</translation>
    </message>
    <message>
        <source>%lld / %lld</source>
        <translation>%1$lld / %2$lld</translation>
    </message>
    <message>
        <source>%lld 个其他文件</source>
        <translation>其他 %lld 個檔案</translation>
    </message>
    <message>
        <source>%lld 个文件夹</source>
        <translation>%lld 個資料夾</translation>
    </message>
    <message>
        <source>%lld 个格式不支持（如 mkv、avi），会跳过</source>
        <translation>%lld 個格式不支援（如 MKV、AVI），會跳過</translation>
    </message>
    <message>
        <source>%lld 个视频</source>
        <translation>%lld 個影片</translation>
    </message>
    <message>
        <source>%lld 张失败：%@</source>
        <translation>%lld 張失敗：%@</translation>
    </message>
    <message>
        <source>%lld 张照片</source>
        <translation>%lld 張照片</translation>
    </message>
    <message>
        <source>%lld 项所在磁盘未连接</source>
        <translation>%lld 項所在磁碟未連線</translation>
    </message>
    <message>
        <source>%lld 项找不到原文件</source>
        <translation>%lld 項找不到原檔案</translation>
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
        <translation>-修剪</translation>
    </message>
    <message>
        <source>-压缩</source>
        <translation>-壓縮</translation>
    </message>
    <message>
        <source>-旋转</source>
        <translation>-旋轉</translation>
    </message>
    <message>
        <source>-标注</source>
        <translation>-標註</translation>
    </message>
    <message>
        <source>-水印</source>
        <translation>-浮水印</translation>
    </message>
    <message>
        <source>-裁剪</source>
        <translation>-裁切</translation>
    </message>
    <message>
        <source>-调整</source>
        <translation>-調整</translation>
    </message>
    <message>
        <source>180°</source>
        <translation>180°</translation>
    </message>
    <message>
        <source>4K（2160p）</source>
        <translation>4K（2160p）</translation>
    </message>
    <message>
        <source>Enter 或 Esc 结束输入</source>
        <translation>Enter 或 Esc 結束輸入</translation>
    </message>
    <message>
        <source>F2 重命名、F5 刷新：笔记本键盘上这些键默认控制亮度、音量等时，要同时按 Fn。很多笔记本可以用 Fn 锁（常见为 Fn+Esc）让 F1、F2 等键直接用作功能键。</source>
        <translation>F2 重新命名、F5 重新整理資料夾：筆電鍵盤上這些鍵預設控制亮度、音量等時，要同時按 Fn。許多筆電可以用 Fn 鎖（常見為 Fn+Esc）讓 F1、F2 等鍵直接當作功能鍵使用。</translation>
    </message>
    <message>
        <source>H.264（兼容性最好）</source>
        <translation>H.264（相容性最好）</translation>
    </message>
    <message>
        <source>HEVC / H.265（同画质更小）</source>
        <translation>HEVC / H.265（同畫質更小）</translation>
    </message>
    <message>
        <source>JPEG 当前用“%@”打开</source>
        <translation>JPEG 目前用「%@」開啟</translation>
    </message>
    <message>
        <source>Lumvex</source>
        <translation>Lumvex</translation>
    </message>
    <message>
        <source>Lumvex 不会删除这个副本。</source>
        <translation>Lumvex 不會刪除這個副本。</translation>
    </message>
    <message>
        <source>Lumvex 不会删除这些副本。</source>
        <translation>Lumvex 不會刪除這些副本。</translation>
    </message>
    <message>
        <source>Lumvex 不会覆盖已有文件。如果项目还在废纸篓里，可以在文件管理器中处理。</source>
        <translation>Lumvex 不會覆蓋已有檔案。如果項目還在垃圾桶裡，可以在檔案管理員中處理。</translation>
    </message>
    <message>
        <source>Lumvex 不自己联网检查更新：软件包安装的随系统更新升级，源码构建的拉取新代码后重新构建。</source>
        <translation>Lumvex 不會自行連網檢查更新：以套件安裝的版本隨系統更新；從原始碼建置的版本，請取得新程式碼後重新建置。</translation>
    </message>
    <message>
        <source>Lumvex 启动时发现问题</source>
        <translation>Lumvex 啟動時發現問題</translation>
    </message>
    <message>
        <source>Lumvex 还没有安装到系统（找不到 lumvex.desktop），不能设为默认看图软件。</source>
        <translation>Lumvex 還沒有安裝到系統（找不到 lumvex.desktop），不能設為預設看圖軟體。</translation>
    </message>
    <message>
        <source>Lumvex 问题反馈（%@）</source>
        <translation>Lumvex 問題回報（%@）</translation>
    </message>
    <message>
        <source>Meta 组合键等同 Ctrl</source>
        <translation>Meta 組合鍵等同 Ctrl</translation>
    </message>
    <message>
        <source>RAW 解码器不支持拍摄这个文件的相机</source>
        <translation>RAW 解碼器不支援拍攝這個檔案的相機</translation>
    </message>
    <message>
        <source>RAW 解码器不支持这款相机（%@）</source>
        <translation>RAW 解碼器不支援這款相機（%@）</translation>
    </message>
    <message>
        <source>RAW、GIF 不支持旋转</source>
        <translation>RAW、GIF 不支援旋轉</translation>
    </message>
    <message>
        <source>RAW、GIF 不支持标注</source>
        <translation>RAW、GIF 不支援標註</translation>
    </message>
    <message>
        <source>RAW、GIF 不支持裁剪</source>
        <translation>RAW、GIF 不支援裁切</translation>
    </message>
    <message>
        <source>RAW、GIF 不支持调整</source>
        <translation>RAW、GIF 不支援調整</translation>
    </message>
    <message>
        <source>RAW、GIF 动图会按原样复制，不做重新编码。</source>
        <translation>RAW、GIF 動圖會依原樣複製，不做重新編碼。</translation>
    </message>
    <message>
        <source>RAW、GIF 动图等不可重新编码的格式会跳过水印，按原样处理。</source>
        <translation>RAW、GIF 動圖等不可重新編碼的格式會跳過浮水印，依原樣處理。</translation>
    </message>
    <message>
        <source>Zip 压缩文件 (*.zip)</source>
        <translation>Zip 封存檔 (*.zip)</translation>
    </message>
    <message>
        <source>新建相册</source>
        <comment>album name</comment>
        <translation>新相簿</translation>
    </message>
    <message>
        <source>保留完整画面</source>
        <comment>choice</comment>
        <translation>保留完整畫面</translation>
    </message>
    <message>
        <source>自动裁掉空白</source>
        <comment>choice</comment>
        <translation>自動裁掉空白</translation>
    </message>
    <message>
        <source>图片</source>
        <comment>folder</comment>
        <translation>圖片</translation>
    </message>
    <message>
        <source>图标大小</source>
        <comment>heading</comment>
        <translation>圖示大小</translation>
    </message>
    <message>
        <source>文件夹颜色</source>
        <comment>heading</comment>
        <translation>資料夾顏色</translation>
    </message>
    <message>
        <source>lumvex：图形界面无法启动。Qt 给出的原因：</source>
        <translation>lumvex：圖形介面無法啟動。Qt 提供的原因：</translation>
    </message>
    <message>
        <source>lumvex：找不到可用的显示（DISPLAY 或 WAYLAND_DISPLAY），Lumvex 需要在图形桌面中运行。</source>
        <translation>lumvex：找不到可用的圖形顯示（DISPLAY 或 WAYLAND_DISPLAY），Lumvex 需要在圖形桌面環境中執行。</translation>
    </message>
    <message>
        <source>lumvex：无法识别的选项“%@”</source>
        <translation>lumvex：無法辨識的選項「%@」</translation>
    </message>
    <message>
        <source>lumvex：显示“%@”没有响应，Lumvex 需要在图形桌面中运行。</source>
        <translation>lumvex：圖形顯示「%@」沒有回應，Lumvex 需要在圖形桌面環境中執行。</translation>
    </message>
    <message>
        <source>mimeapps.list 无法读取，未改动</source>
        <translation>mimeapps.list 無法讀取，未改動</translation>
    </message>
    <message>
        <source>复制出的“%@”和原件核对不一致（大小不同或缺少项目）</source>
        <comment>reason</comment>
        <translation>複製出的「%@」和原件核對不一致（大小不同或缺少項目）</translation>
    </message>
    <message>
        <source>复制时出错（%@）</source>
        <comment>reason</comment>
        <translation>複製時出錯（%@）</translation>
    </message>
    <message>
        <source>已取消</source>
        <comment>reason</comment>
        <translation>已取消</translation>
    </message>
    <message>
        <source>已复制到目标位置，但原件“%@”没有从原来的磁盘删除：%@。原件保持原样</source>
        <comment>reason</comment>
        <translation>已複製到目標位置，但原件「%1$@」沒有從原來的磁碟刪除：%2$@。原件保持原樣</translation>
    </message>
    <message>
        <source>已复制到目标位置，但原件“%@”没能移到废纸篓（所在磁盘可能没有废纸篓），原件保持原样</source>
        <comment>reason</comment>
        <translation>已複製到目標位置，但原件「%@」未能移到垃圾桶（所在磁碟可能沒有垃圾桶），原件保持原樣</translation>
    </message>
    <message>
        <source>已存在同名项目“%@”</source>
        <comment>reason</comment>
        <translation>已存在同名項目「%@」</translation>
    </message>
    <message>
        <source>所在磁盘没有可用的废纸篓（%@）</source>
        <comment>reason</comment>
        <translation>所在磁碟沒有可用的垃圾桶（%@）</translation>
    </message>
    <message>
        <source>找不到要复制的项目，可能已被移动或删除</source>
        <comment>reason</comment>
        <translation>找不到要複製的項目，可能已被移動或刪除</translation>
    </message>
    <message>
        <source>目标位置已有同名项目</source>
        <comment>reason</comment>
        <translation>目標位置已有同名項目</translation>
    </message>
    <message>
        <source>目标位置拒绝写入（%@）</source>
        <comment>reason</comment>
        <translation>目標位置拒絕寫入（%@）</translation>
    </message>
    <message>
        <source>目标磁盘空间不足</source>
        <comment>reason</comment>
        <translation>目標磁碟空間不足</translation>
    </message>
    <message>
        <source>显示信息面板</source>
        <comment>tooltip</comment>
        <translation>顯示資訊面板</translation>
    </message>
    <message>
        <source>隐藏信息面板</source>
        <comment>tooltip</comment>
        <translation>隱藏資訊面板</translation>
    </message>
    <message>
        <source>“%@”</source>
        <translation>「%@」</translation>
    </message>
    <message>
        <source>“%@”已不在原处，没有可撤销的内容</source>
        <translation>「%@」已不在原處，沒有可復原的內容</translation>
    </message>
    <message>
        <source>“%@”已不在原来的位置</source>
        <translation>「%@」已不在原來的位置</translation>
    </message>
    <message>
        <source>“%@”已不在原来的位置，无法撤销。</source>
        <translation>「%@」已不在原來的位置，無法復原。</translation>
    </message>
    <message>
        <source>“%@”已不在原来的位置，无法重做。</source>
        <translation>「%@」已不在原來的位置，無法重做。</translation>
    </message>
    <message>
        <source>“%@”已改名或移动到 %@，快速访问已更新</source>
        <translation>「%1$@」已改名或移動到 %2$@，已更新固定的資料夾</translation>
    </message>
    <message>
        <source>“%@”已移到废纸篓，但拿不到它在废纸篓里的位置，另一份没有放回。请在废纸篓中手动处理。</source>
        <translation>「%@」已移到垃圾桶，但找不到它在垃圾桶中的位置，另一份沒有還原。請在垃圾桶中手動處理。</translation>
    </message>
    <message>
        <source>“%@”放不回原处（%@）</source>
        <translation>「%1$@」無法還原（%2$@）</translation>
    </message>
    <message>
        <source>“%@”无法移到废纸篓</source>
        <translation>「%@」無法移到垃圾桶</translation>
    </message>
    <message>
        <source>“%@”无法移到废纸篓（%@）</source>
        <translation>「%1$@」無法移到垃圾桶（%2$@）</translation>
    </message>
    <message>
        <source>“%@”无法读取，已改用默认设置；原文件已改名保留为“%@”。</source>
        <translation>「%1$@」無法讀取，已改用預設設定；原檔案已改名保留為「%2$@」。</translation>
    </message>
    <message>
        <source>“%@”无法读取，已改用默认设置；原文件没能移开（%@）。</source>
        <translation>「%1$@」無法讀取，已改用預設設定；原檔案未能移開（%2$@）。</translation>
    </message>
    <message>
        <source>“%@”没有复制成功</source>
        <translation>「%@」沒有複製成功</translation>
    </message>
    <message>
        <source>“%@”没有放回原处</source>
        <translation>「%@」沒有還原</translation>
    </message>
    <message>
        <source>“%@”没有移到废纸篓</source>
        <translation>「%@」沒有移到垃圾桶</translation>
    </message>
    <message>
        <source>“%@”没有移动成功</source>
        <translation>「%@」沒有移動成功</translation>
    </message>
    <message>
        <source>“%@”现在不可用</source>
        <translation>「%@」現在無法使用</translation>
    </message>
    <message>
        <source>“%@”现在不可用：未选择文件</source>
        <translation>「%@」現在無法使用：未選取檔案</translation>
    </message>
    <message>
        <source>“%@”现在不可用：正在对比，请先按 Esc 退出对比</source>
        <translation>「%@」現在無法使用：正在比較，請先按 Esc 結束比較</translation>
    </message>
    <message>
        <source>“%@”现在不可用：正在编辑图片，请先完成或取消编辑</source>
        <translation>「%@」現在無法使用：正在編輯圖片，請先完成或取消編輯</translation>
    </message>
    <message>
        <source>“%@”现在不可用：没有可撤销的操作</source>
        <translation>「%@」現在無法使用：沒有可復原的操作</translation>
    </message>
    <message>
        <source>“%@”现在不可用：没有可重做的操作</source>
        <translation>「%@」現在無法使用：沒有可重做的操作</translation>
    </message>
    <message>
        <source>“%@”现在不可用：这里没有可放映的图片</source>
        <translation>「%@」現在無法使用：這裡沒有可放映的圖片</translation>
    </message>
    <message>
        <source>“%@”里已经有名为“%@”的项目</source>
        <translation>「%1$@」裡已經有名為「%2$@」的項目</translation>
    </message>
    <message>
        <source>“%@”：废纸篓里找不到原图，可能已被清空或手动移走</source>
        <translation>「%@」：垃圾桶裡找不到原圖，可能已被清空或手動移走</translation>
    </message>
    <message>
        <source>“%@”：废纸篓里找不到处理结果，可能已被清空或手动移走</source>
        <translation>「%@」：垃圾桶裡找不到處理結果，可能已被清空或手動移走</translation>
    </message>
    <message>
        <source>“图片 › 幻灯片放映”（Ctrl+Shift+F）：空格暂停 / 继续，← / → 切换，Esc 或点击退出。</source>
        <translation>「圖片 › 投影片放映」（Ctrl+Shift+F）：空白鍵暫停 / 繼續，← / → 切換，Esc 或點選結束。</translation>
    </message>
    <message>
        <source>……等 %lld 张</source>
        <translation>……等 %lld 張</translation>
    </message>
    <message>
        <source>、</source>
        <translation>、</translation>
    </message>
    <message>
        <source>一次处理的项目较多。完成后可以按 Ctrl+Z 撤销。</source>
        <translation>一次處理的項目較多。完成後可以按 Ctrl+Z 復原。</translation>
    </message>
    <message>
        <source>一次超过 %@ 项时先确认</source>
        <translation>一次超過 %@ 項時先確認</translation>
    </message>
    <message>
        <source>一键增强</source>
        <translation>自動增強</translation>
    </message>
    <message>
        <source>上一个（←）</source>
        <translation>上一個（←）</translation>
    </message>
    <message>
        <source>上一张（←）</source>
        <translation>上一張（←）</translation>
    </message>
    <message>
        <source>上一次复制 / 移动还没完成</source>
        <translation>上一次複製 / 移動還沒完成</translation>
    </message>
    <message>
        <source>上一级文件夹</source>
        <translation>上一層資料夾</translation>
    </message>
    <message>
        <source>上一级文件夹（Ctrl+↑）</source>
        <translation>上一層資料夾（Ctrl+↑）</translation>
    </message>
    <message>
        <source>上下翻转</source>
        <translation>上下翻轉</translation>
    </message>
    <message>
        <source>上中</source>
        <translation>上中</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>下一个（→）</source>
        <translation>下一個（→）</translation>
    </message>
    <message>
        <source>下一张（→ 或 空格）</source>
        <translation>下一張（→ 或 空白鍵）</translation>
    </message>
    <message>
        <source>下中</source>
        <translation>下中</translation>
    </message>
    <message>
        <source>下次移动时询问</source>
        <translation>下次移動時詢問</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>下載</translation>
    </message>
    <message>
        <source>下边 %@，裁剪 %@ × %@，位于 %@, %@</source>
        <translation>下邊 %1$@，裁切 %2$@ × %3$@，位於 %4$@，%5$@</translation>
    </message>
    <message>
        <source>不使用预设</source>
        <translation>不使用預設集</translation>
    </message>
    <message>
        <source>不支持这张图片的存储方式（位深、通道或压缩方式）</source>
        <translation>不支援這張圖片的儲存方式（位元深度、通道或壓縮方式）</translation>
    </message>
    <message>
        <source>不支持，跳过</source>
        <translation>不支援，跳過</translation>
    </message>
    <message>
        <source>不旋转</source>
        <translation>不旋轉</translation>
    </message>
    <message>
        <source>不能在两个磁盘之间这样做</source>
        <translation>不能在兩個磁碟之間這樣做</translation>
    </message>
    <message>
        <source>不能把“%@”放进它自己里面</source>
        <translation>不能把「%@」放進它自己裡面</translation>
    </message>
    <message>
        <source>不调整</source>
        <translation>不調整</translation>
    </message>
    <message>
        <source>不透明度：</source>
        <translation>不透明度：</translation>
    </message>
    <message>
        <source>两侧各自适应窗口，并以此为基准同步缩放</source>
        <translation>兩側各自符合視窗大小，並以此為基準同步縮放</translation>
    </message>
    <message>
        <source>两种操作都可以按 Ctrl+Z 撤销。</source>
        <translation>兩種操作都可以按 Ctrl+Z 復原。</translation>
    </message>
    <message>
        <source>为了不再出错，其后的 %lld 张没有动；按 Ctrl+Shift+Z 可继续重做。</source>
        <translation>為了不再出錯，其後的 %lld 張沒有動；按 Ctrl+Shift+Z 可繼續重做。</translation>
    </message>
    <message>
        <source>为了不再出错，其后的 %lld 张没有动；按 Ctrl+Z 可继续撤销。</source>
        <translation>為了不再出錯，其後的 %lld 張沒有動；按 Ctrl+Z 可繼續復原。</translation>
    </message>
    <message>
        <source>主目录</source>
        <translation>個人資料夾</translation>
    </message>
    <message>
        <source>主题</source>
        <translation>主題</translation>
    </message>
    <message>
        <source>之后的同名冲突都这样处理</source>
        <translation>之後的同名衝突都這樣處理</translation>
    </message>
    <message>
        <source>云盘</source>
        <translation>雲端硬碟</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>亮度：</source>
        <translation>亮度：</translation>
    </message>
    <message>
        <source>从屏幕取色</source>
        <translation>從螢幕取色</translation>
    </message>
    <message>
        <source>从左侧选择一个文件夹开始浏览图片</source>
        <translation>從左側選擇一個資料夾開始瀏覽圖片</translation>
    </message>
    <message>
        <source>从快速访问取消固定</source>
        <translation>從側邊欄取消固定</translation>
    </message>
    <message>
        <source>从快速访问取消固定当前文件夹</source>
        <translation>從側邊欄取消固定目前資料夾</translation>
    </message>
    <message>
        <source>从相册移除</source>
        <translation>從相簿移除</translation>
    </message>
    <message>
        <source>从相册移除失败：%@</source>
        <translation>從相簿移除失敗：%@</translation>
    </message>
    <message>
        <source>从相册移除（%lld 项）</source>
        <translation>從相簿移除（%lld 項）</translation>
    </message>
    <message>
        <source>从相册移除：只是不再显示在这个相册里，文件保持不动。</source>
        <translation>從相簿移除：只是不再顯示在這個相簿裡，檔案保持不動。</translation>
    </message>
    <message>
        <source>从相册移除：这些项目只是不再显示在这个相册里，文件都保持不动。</source>
        <translation>從相簿移除：這些項目只是不再顯示在這個相簿裡，檔案都保持不動。</translation>
    </message>
    <message>
        <source>从网盘等没有废纸篓的磁盘移动时</source>
        <translation>從網路磁碟等沒有垃圾桶的磁碟移動時</translation>
    </message>
    <message>
        <source>从这张开始幻灯片放映</source>
        <translation>從這張開始投影片放映</translation>
    </message>
    <message>
        <source>伽马</source>
        <translation>伽瑪</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>位置 %lld%, %lld%，大小 %lld%</source>
        <translation>位置 %1$lld%，%2$lld%，大小 %3$lld%</translation>
    </message>
    <message>
        <source>位置：</source>
        <translation>位置：</translation>
    </message>
    <message>
        <source>位置：%@</source>
        <translation>位置：%@</translation>
    </message>
    <message>
        <source>侧栏</source>
        <translation>側邊欄</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>保存为预设</source>
        <translation>儲存為預設集</translation>
    </message>
    <message>
        <source>保存为预设…</source>
        <translation>儲存為預設集…</translation>
    </message>
    <message>
        <source>保存到</source>
        <translation>儲存到</translation>
    </message>
    <message>
        <source>保存当前的 Logo 图层、位置、大小和透明度设置，方便下次复用。</source>
        <translation>儲存目前的標誌圖層、位置、大小和不透明度設定，方便下次重複使用。</translation>
    </message>
    <message>
        <source>保存方式</source>
        <translation>儲存方式</translation>
    </message>
    <message>
        <source>保持原尺寸</source>
        <translation>保持原尺寸</translation>
    </message>
    <message>
        <source>保持原格式</source>
        <translation>保持原格式</translation>
    </message>
    <message>
        <source>保留两者</source>
        <translation>保留兩者</translation>
    </message>
    <message>
        <source>保留原图，另存为新文件</source>
        <translation>保留原圖，另存為新檔案</translation>
    </message>
    <message>
        <source>保留完整画面</source>
        <translation>保留完整畫面</translation>
    </message>
    <message>
        <source>保留完整画面会扩大画布，PNG / TIFF 的空白角落透明，其他格式使用白底。自动裁掉空白会居中裁剪边缘，保留尽可能大的画面。</source>
        <translation>「保留完整畫面」會擴大畫布，PNG、TIFF 的空白角落為透明，其他格式為白色。「自動裁掉空白」會從中央裁掉邊緣，盡可能保留最大的畫面。</translation>
    </message>
    <message>
        <source>保留的副本：%@</source>
        <translation>保留的副本：%@</translation>
    </message>
    <message>
        <source>保留的副本：%@ 等 %lld 项</source>
        <translation>保留的副本：%@ 等 %lld 項</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>資訊</translation>
    </message>
    <message>
        <source>修剪</source>
        <translation>修剪</translation>
    </message>
    <message>
        <source>修剪范围：%@ 至 %@，正在调整终点</source>
        <translation>修剪範圍：%1$@ 至 %2$@，正在調整終點</translation>
    </message>
    <message>
        <source>修剪范围：%@ 至 %@，正在调整起点</source>
        <translation>修剪範圍：%1$@ 至 %2$@，正在調整起點</translation>
    </message>
    <message>
        <source>修剪视频</source>
        <translation>修剪影片</translation>
    </message>
    <message>
        <source>修剪：拖动黄色手柄选范围，另存为副本</source>
        <translation>修剪：拖曳黃色控點選範圍，另存為副本</translation>
    </message>
    <message>
        <source>修改于 %@</source>
        <translation>修改於 %@</translation>
    </message>
    <message>
        <source>修改日期</source>
        <translation>修改日期</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>修改時間</translation>
    </message>
    <message>
        <source>倍速</source>
        <translation>倍速</translation>
    </message>
    <message>
        <source>先关闭批处理或压缩面板</source>
        <translation>先關閉批次處理或壓縮面板</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>全螢幕</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>全部恢复默认</source>
        <translation>全部恢復預設</translation>
    </message>
    <message>
        <source>共 %@</source>
        <translation>共 %@</translation>
    </message>
    <message>
        <source>共 %lld 个视频</source>
        <translation>共 %lld 個影片</translation>
    </message>
    <message>
        <source>共 %lld 张图片</source>
        <translation>共 %lld 張圖片</translation>
    </message>
    <message>
        <source>共 %lld 项</source>
        <translation>共 %lld 個檔案</translation>
    </message>
    <message>
        <source>共节省 %@。</source>
        <translation>共節省 %@。</translation>
    </message>
    <message>
        <source>关于 Lumvex</source>
        <translation>關於 Lumvex</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>关闭水印编辑后，这个水印不会保存到图片。</source>
        <translation>關閉浮水印編輯器後，這個浮水印不會儲存到圖片。</translation>
    </message>
    <message>
        <source>关闭水印编辑后，这些水印不会保存到图片。</source>
        <translation>關閉浮水印編輯器後，這些浮水印不會儲存到圖片。</translation>
    </message>
    <message>
        <source>其中 %lld 张为每通道 16 位，输出格式只能保存每通道 %lld 位，已降低位深：%@</source>
        <translation>其中 %1$lld 張為每通道 16 位元，輸出格式只能儲存每通道 %2$lld 位元，已降低位元深度：%@</translation>
    </message>
    <message>
        <source>其中 %lld 张因格式不支持重新编码（RAW/GIF 等），已跳过水印。</source>
        <translation>其中 %lld 張因格式不支援重新編碼（RAW/GIF 等），已跳過浮水印。</translation>
    </message>
    <message>
        <source>其中 %lld 张因格式不支持重新编码（RAW/GIF 等），已跳过调整。</source>
        <translation>其中 %lld 張因格式不支援重新編碼（RAW/GIF 等），已跳過調整。</translation>
    </message>
    <message>
        <source>其中 %lld 张图片按设置算出的放大倍数超过了原图的 300%，已自动按原图的 300% 处理。</source>
        <translation>其中 %lld 張圖片依設定算出的放大倍數超過了原圖的 300%，已自動依原圖的 300% 處理。</translation>
    </message>
    <message>
        <source>其中 %lld 张放大倍数超过原图 300%，已按 300% 处理。</source>
        <translation>其中 %lld 張放大倍數超過原圖 300%，已依 300% 處理。</translation>
    </message>
    <message>
        <source>其中 %lld 张的两个版本都在废纸篓中，原位置现在没有文件，请在废纸篓里手动放回一份；其余文件保持不动。</source>
        <translation>其中 %lld 張的兩個版本都在垃圾桶中，原位置現在沒有檔案，請在垃圾桶裡手動還原一份；其餘檔案保持不動。</translation>
    </message>
    <message>
        <source>其中 %lld 张的格式无法重新编码，未调整尺寸，已按原样保存：%@</source>
        <translation>其中 %lld 張的格式無法重新編碼，未調整尺寸，已依原樣儲存：%@</translation>
    </message>
    <message>
        <source>其余项目不受影响。Lumvex 不会覆盖或永久删除已有文件。</source>
        <translation>其餘項目不受影響。Lumvex 不會覆蓋或永久刪除已有檔案。</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>記憶體不足</translation>
    </message>
    <message>
        <source>内存不足，无法处理这张图片</source>
        <translation>記憶體不足，無法處理這張圖片</translation>
    </message>
    <message>
        <source>写入“%@”失败</source>
        <translation>寫入「%@」失敗</translation>
    </message>
    <message>
        <source>写入图片失败。</source>
        <translation>寫入圖片失敗。</translation>
    </message>
    <message>
        <source>写入失败：%@</source>
        <translation>寫入失敗：%@</translation>
    </message>
    <message>
        <source>写入文件失败：%@</source>
        <translation>寫入檔案失敗：%@</translation>
    </message>
    <message>
        <source>减少</source>
        <translation>減少</translation>
    </message>
    <message>
        <source>分享</source>
        <translation>分享</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>解析度</translation>
    </message>
    <message>
        <source>列表</source>
        <translation>清單</translation>
    </message>
    <message>
        <source>创建日期</source>
        <translation>建立日期</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>建立時間</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>删除图层</source>
        <translation>刪除圖層</translation>
    </message>
    <message>
        <source>删除相册</source>
        <translation>刪除相簿</translation>
    </message>
    <message>
        <source>删除相册…</source>
        <translation>刪除相簿…</translation>
    </message>
    <message>
        <source>删除相册失败：%@</source>
        <translation>刪除相簿失敗：%@</translation>
    </message>
    <message>
        <source>刷新文件夹</source>
        <translation>重新整理資料夾</translation>
    </message>
    <message>
        <source>刷新（Ctrl+R）</source>
        <translation>重新整理（Ctrl+R）</translation>
    </message>
    <message>
        <source>前往</source>
        <translation>前往</translation>
    </message>
    <message>
        <source>前缀</source>
        <translation>字首</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>下一頁</translation>
    </message>
    <message>
        <source>前进（Ctrl+]）</source>
        <translation>下一頁（Ctrl+]）</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>剪下</translation>
    </message>
    <message>
        <source>剪切（%lld 项）</source>
        <translation>剪下（%lld 項）</translation>
    </message>
    <message>
        <source>剪切（Ctrl+X），到目标文件夹粘贴即移动</source>
        <translation>剪下（Ctrl+X），到目標資料夾貼上即移動</translation>
    </message>
    <message>
        <source>剪贴板里没有文件</source>
        <translation>剪貼簿裡沒有檔案</translation>
    </message>
    <message>
        <source>加入自定颜色</source>
        <translation>加入自訂顏色</translation>
    </message>
    <message>
        <source>加回相册失败：%@</source>
        <translation>加回相簿失敗：%@</translation>
    </message>
    <message>
        <source>包括 Lumvex 版本、系统版本、机型、最近的运行日志和崩溃记录，不包括你的图片。只保存到你选的位置，不会自动上传。</source>
        <translation>包含 Lumvex 版本、系統版本、電腦型號、最近的記錄檔和當機報告，不包含你的圖片。只會儲存到你選擇的位置，不會上傳。</translation>
    </message>
    <message>
        <source>升序</source>
        <translation>遞增</translation>
    </message>
    <message>
        <source>压缩后比原文件大 %@（原视频码率已经很低）。</source>
        <translation>壓縮後比原檔案大 %@（原影片位元速率已經很低）。</translation>
    </message>
    <message>
        <source>压缩视频</source>
        <translation>壓縮影片</translation>
    </message>
    <message>
        <source>压缩视频…</source>
        <translation>壓縮影片…</translation>
    </message>
    <message>
        <source>压缩进度</source>
        <translation>壓縮進度</translation>
    </message>
    <message>
        <source>原件先备份到本机废纸篓，再从原磁盘删除</source>
        <translation>原件先備份到本機垃圾桶，再從原磁碟刪除</translation>
    </message>
    <message>
        <source>原件没有放回原处，请保留这个副本。Lumvex 不会覆盖原位置已有的文件。</source>
        <translation>原件沒有還原，請保留這個副本。Lumvex 不會覆蓋原位置已有的檔案。</translation>
    </message>
    <message>
        <source>原件没有放回原处，请保留这些副本。Lumvex 不会覆盖原位置已有的文件。</source>
        <translation>原件沒有還原，請保留這些副本。Lumvex 不會覆蓋原位置已有的檔案。</translation>
    </message>
    <message>
        <source>原件没能放回原处，无法完全撤销，副本已保留在目标位置。</source>
        <translation>原件未能還原，無法完全復原，副本已保留在目標位置。</translation>
    </message>
    <message>
        <source>原因：%@。</source>
        <translation>原因：%@。</translation>
    </message>
    <message>
        <source>原图会先移到废纸篓（可放回），再写入处理结果。</source>
        <translation>原圖會先移到垃圾桶（可還原），再寫入處理結果。</translation>
    </message>
    <message>
        <source>原图处理</source>
        <translation>原圖處理</translation>
    </message>
    <message>
        <source>原图所在文件夹</source>
        <translation>原圖所在資料夾</translation>
    </message>
    <message>
        <source>原始大小</source>
        <translation>原始大小</translation>
    </message>
    <message>
        <source>原始大小（1）</source>
        <translation>原始大小（1）</translation>
    </message>
    <message>
        <source>双击恢复默认值</source>
        <translation>按兩下恢復預設值</translation>
    </message>
    <message>
        <source>反馈问题</source>
        <translation>回報問題</translation>
    </message>
    <message>
        <source>反馈问题…</source>
        <translation>回報問題…</translation>
    </message>
    <message>
        <source>发生了意外的错误</source>
        <translation>發生了意外的錯誤</translation>
    </message>
    <message>
        <source>发送：复制图片，到聊天窗口按 Ctrl+V 粘贴</source>
        <translation>傳送：複製圖片，到聊天視窗按 Ctrl+V 貼上</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>取消静音</source>
        <translation>取消靜音</translation>
    </message>
    <message>
        <source>另存副本</source>
        <translation>另存副本</translation>
    </message>
    <message>
        <source>另存副本：在原图旁边生成新文件。
覆盖原图：原图先移到废纸篓（可放回），再写入标注结果。</source>
        <translation>另存副本：在原圖旁邊產生新檔案。
替換原圖：原圖先移到垃圾桶（可還原），再寫入標註結果。</translation>
    </message>
    <message>
        <source>另存副本：在原图旁边生成新文件。
覆盖原图：原图先移到废纸篓（可放回），再写入裁剪结果。</source>
        <translation>另存副本：在原圖旁邊產生新檔案。
替換原圖：原圖先移到垃圾桶（可還原），再寫入裁切結果。</translation>
    </message>
    <message>
        <source>另存副本：在原图旁边生成新文件。
覆盖原图：原图先移到废纸篓（可放回），再写入调整结果。</source>
        <translation>另存副本：在原圖旁邊產生新檔案。
替換原圖：原圖先移到垃圾桶（可還原），再寫入調整結果。</translation>
    </message>
    <message>
        <source>另存旋转后的视频</source>
        <translation>另存旋轉後的影片</translation>
    </message>
    <message>
        <source>另有 %lld 项原件没能放回：%@</source>
        <translation>另有 %lld 項原件未能還原：%@</translation>
    </message>
    <message>
        <source>只在缩略图网格或列表有焦点时生效：Meta+A 全选，Meta+C / X / V 拷贝 / 剪切 / 粘贴，Meta+Z 撤销，Meta+Y 或 Meta+Shift+Z 重做。搜索框、地址栏里的 Meta 键保持系统原样。</source>
        <translation>只在縮圖網格或清單有焦點時生效：Meta+A 全選，Meta+C / X / V 複製 / 剪下 / 貼上，Meta+Z 復原，Meta+Y 或 Meta+Shift+Z 重做。搜尋欄、位址列裡的 Meta 鍵保持系統原樣。</translation>
    </message>
    <message>
        <source>可在空白处拖动框选多个图层，或 Ctrl/Shift 点选；Ctrl+C/Ctrl+V 复制粘贴，Delete 删除。</source>
        <translation>可在空白處拖曳框選多個圖層，或 Ctrl/Shift 點選；Ctrl+C/Ctrl+V 複製貼上，Delete 刪除。</translation>
    </message>
    <message>
        <source>可放大或缩小；放大最多到原图的 300%，超过部分会按 300% 处理。</source>
        <translation>可放大或縮小；放大最多到原圖的 300%，超過部分會依 300% 處理。</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>右上</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>右下</translation>
    </message>
    <message>
        <source>右中</source>
        <translation>右中</translation>
    </message>
    <message>
        <source>右边 %@，裁剪 %@ × %@，位于 %@, %@</source>
        <translation>右邊 %1$@，裁切 %2$@ × %3$@，位於 %4$@，%5$@</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>名称中有无效的字符</source>
        <translation>名稱中有無效的字元</translation>
    </message>
    <message>
        <source>名称太长</source>
        <translation>名稱太長</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>上一頁</translation>
    </message>
    <message>
        <source>后退（Ctrl+[）</source>
        <translation>上一頁（Ctrl+[）</translation>
    </message>
    <message>
        <source>向右 90°</source>
        <translation>向右 90°</translation>
    </message>
    <message>
        <source>向右旋转 90°</source>
        <translation>向右旋轉 90°</translation>
    </message>
    <message>
        <source>向右旋转 90°（回车保存，ESC 取消）</source>
        <translation>向右旋轉 90°（Enter 儲存，Esc 取消）</translation>
    </message>
    <message>
        <source>向右旋转 90°（回车另存副本，ESC 放弃）</source>
        <translation>向右旋轉 90°（Enter 另存副本，Esc 放棄）</translation>
    </message>
    <message>
        <source>向左 90°</source>
        <translation>向左 90°</translation>
    </message>
    <message>
        <source>向左旋转 90°</source>
        <translation>向左旋轉 90°</translation>
    </message>
    <message>
        <source>和查看器“调整”的效果一致。双击数值恢复这一项；RAW、GIF 动图保持原格式时会跳过调整。</source>
        <translation>和檢視器「調整」的效果一致。按兩下數值可恢復這一項；RAW、GIF 動圖保持原格式時會跳過調整。</translation>
    </message>
    <message>
        <source>回车应用裁剪，ESC 取消</source>
        <translation>Enter 套用裁切，Esc 取消</translation>
    </message>
    <message>
        <source>固定</source>
        <translation>已固定</translation>
    </message>
    <message>
        <source>固定到快速访问</source>
        <translation>固定到側邊欄</translation>
    </message>
    <message>
        <source>图标大小</source>
        <translation>圖示大小</translation>
    </message>
    <message>
        <source>图标放大</source>
        <translation>放大圖示</translation>
    </message>
    <message>
        <source>图标缩小</source>
        <translation>縮小圖示</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>圖片</translation>
    </message>
    <message>
        <source>图片 (%@)</source>
        <translation>圖片 (%@)</translation>
    </message>
    <message>
        <source>图片图层：%@</source>
        <translation>圖片圖層：%@</translation>
    </message>
    <message>
        <source>图片对比</source>
        <translation>圖片比較</translation>
    </message>
    <message>
        <source>图片尺寸超出处理上限</source>
        <translation>圖片尺寸超出處理上限</translation>
    </message>
    <message>
        <source>在“%@”里新建文件夹，名称：</source>
        <translation>在「%@」裡新增資料夾，名稱：</translation>
    </message>
    <message>
        <source>在地图中打开</source>
        <translation>在地圖中開啟</translation>
    </message>
    <message>
        <source>在当前文件夹里新建文件夹（Ctrl+Shift+N）</source>
        <translation>在目前資料夾裡新增資料夾（Ctrl+Shift+N）</translation>
    </message>
    <message>
        <source>在文件夹里右键照片，选“添加到相册”，或者把照片拖到侧栏的相册上。照片不会被移动或复制。</source>
        <translation>在資料夾中的照片上按右鍵，選擇「加入相簿」，或把照片拖曳到側邊欄的相簿上。照片不會被移動或複製。</translation>
    </message>
    <message>
        <source>在文件管理器中显示</source>
        <translation>在檔案管理員中顯示</translation>
    </message>
    <message>
        <source>在文件管理器中显示（%lld 项）</source>
        <translation>在檔案管理員中顯示（%lld 項）</translation>
    </message>
    <message>
        <source>垂直翻转</source>
        <translation>垂直翻轉</translation>
    </message>
    <message>
        <source>垂直翻转（上下镜像）</source>
        <translation>垂直翻轉（上下鏡像）</translation>
    </message>
    <message>
        <source>垂直翻转：上边换到下边，像倒影</source>
        <translation>垂直翻轉：上邊換到下邊，像倒影</translation>
    </message>
    <message>
        <source>垂直边距</source>
        <translation>垂直邊距</translation>
    </message>
    <message>
        <source>基本颜色</source>
        <translation>基本顏色</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>增加</translation>
    </message>
    <message>
        <source>处理进度</source>
        <translation>處理進度</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>复制、移动（含粘贴和拖放）的项目数超过这个数量时，开始前先弹窗确认。默认 %@。</source>
        <translation>複製、移動（含貼上和拖放）的項目數超過這個數量時，開始前先跳出視窗確認。預設 %@。</translation>
    </message>
    <message>
        <source>复制图层</source>
        <translation>複製圖層</translation>
    </message>
    <message>
        <source>复制失败</source>
        <translation>複製失敗</translation>
    </message>
    <message>
        <source>复制核对无误后，直接从原磁盘删除</source>
        <translation>複製核對無誤後，直接從原磁碟刪除</translation>
    </message>
    <message>
        <source>外观</source>
        <translation>外觀</translation>
    </message>
    <message>
        <source>大图标</source>
        <translation>大圖示</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>大胆品牌</source>
        <translation>鮮明配色</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>失败 %lld 个</source>
        <translation>失敗 %lld 個</translation>
    </message>
    <message>
        <source>失败 %lld 张</source>
        <translation>失敗 %lld 張</translation>
    </message>
    <message>
        <source>失败的图片</source>
        <translation>失敗的圖片</translation>
    </message>
    <message>
        <source>失败的视频</source>
        <translation>失敗的影片</translation>
    </message>
    <message>
        <source>好</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>如何保存标注结果？</source>
        <translation>如何儲存標註結果？</translation>
    </message>
    <message>
        <source>如何保存裁剪结果？</source>
        <translation>如何儲存裁切結果？</translation>
    </message>
    <message>
        <source>如何保存调整结果？</source>
        <translation>如何儲存調整結果？</translation>
    </message>
    <message>
        <source>如果方便，请用“帮助 › 导出诊断信息…”导出 zip 文件，作为附件一起发送。</source>
        <translation>如果方便，請用「說明 › 匯出診斷資訊…」匯出 Zip 封存檔，作為附件一起傳送。</translation>
    </message>
    <message>
        <source>如：商品图-</source>
        <translation>例如：商品圖-</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>字型</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>字型大小</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>對比度</translation>
    </message>
    <message>
        <source>对比所选两张图片</source>
        <translation>比較所選兩張圖片</translation>
    </message>
    <message>
        <source>导出失败。</source>
        <translation>匯出失敗。</translation>
    </message>
    <message>
        <source>导出诊断信息</source>
        <translation>匯出診斷資訊</translation>
    </message>
    <message>
        <source>导出诊断信息…</source>
        <translation>匯出診斷資訊…</translation>
    </message>
    <message>
        <source>将当前文件夹固定到快速访问</source>
        <translation>將目前資料夾固定到側邊欄</translation>
    </message>
    <message>
        <source>尚未选择输出文件夹</source>
        <translation>尚未選擇輸出資料夾</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>尺寸</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>置中</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>左下</translation>
    </message>
    <message>
        <source>左中</source>
        <translation>左中</translation>
    </message>
    <message>
        <source>左右方向键将手柄移动一帧，Shift+左右方向键移动一秒，Page Up 和 Page Down 移动十秒，Home 和 End 移到视频开头或结尾；上下方向键切换手柄；Enter 修剪，Esc 取消</source>
        <translation>左右方向鍵將控點移動一個影格，Shift+左右方向鍵移動一秒，Page Up 和 Page Down 移動十秒，Home 和 End 移到影片開頭或結尾；上下方向鍵切換控點；Enter 修剪，Esc 取消</translation>
    </message>
    <message>
        <source>左右翻转</source>
        <translation>左右翻轉</translation>
    </message>
    <message>
        <source>已从“%@”去掉 %lld 项找不到的照片，Ctrl+Z 撤销</source>
        <translation>已從「%@」移除 %lld 張找不到的照片，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已从“%@”移除 %lld 项，文件没有删除，Ctrl+Z 撤销</source>
        <translation>已從「%@」移除 %lld 項，檔案沒有刪除，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已保存“%@”</source>
        <translation>已儲存「%@」</translation>
    </message>
    <message>
        <source>已删除相册“%@”，里面的照片没有删除</source>
        <translation>已刪除相簿「%@」，裡面的照片沒有刪除</translation>
    </message>
    <message>
        <source>已到边缘，裁剪 %@ × %@，位于 %@, %@</source>
        <translation>已到邊緣，裁切 %1$@ × %2$@，位於 %3$@，%4$@</translation>
    </message>
    <message>
        <source>已剪切 %lld 项，到目标文件夹按 Ctrl+V 移动过去</source>
        <translation>已剪下 %lld 項，到目標資料夾按 Ctrl+V 移動過去</translation>
    </message>
    <message>
        <source>已加回相册 %lld 项</source>
        <translation>已將 %lld 項加回相簿</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>已取消</translation>
    </message>
    <message>
        <source>已取消 %lld 个</source>
        <translation>已取消 %lld 個</translation>
    </message>
    <message>
        <source>已取消。</source>
        <translation>已取消。</translation>
    </message>
    <message>
        <source>已取消复制</source>
        <translation>已取消複製</translation>
    </message>
    <message>
        <source>已取消导出。</source>
        <translation>已取消匯出。</translation>
    </message>
    <message>
        <source>已取消撤销%@，可再按 Ctrl+Z 撤销</source>
        <translation>已取消復原%@，可再按 Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已取消撤销复制，可再按 Ctrl+Z 撤销</source>
        <translation>已取消復原複製，可再按 Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已取消撤销移动，可再按 Ctrl+Z 撤销</source>
        <translation>已取消復原移動，可再按 Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已取消移动</source>
        <translation>已取消移動</translation>
    </message>
    <message>
        <source>已取消设置桌面图片。</source>
        <translation>已取消設定桌布。</translation>
    </message>
    <message>
        <source>已取消，剩余未处理</source>
        <translation>已取消，剩餘未處理</translation>
    </message>
    <message>
        <source>已另存副本：%@</source>
        <translation>已另存副本：%@</translation>
    </message>
    <message>
        <source>已另存副本：%@，Ctrl+Z 撤销</source>
        <translation>已另存副本：%@，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已另存：%@</source>
        <translation>已另存：%@</translation>
    </message>
    <message>
        <source>已另存：%@，Ctrl+Z 撤销</source>
        <translation>已另存：%@，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已固定到快速访问：%@</source>
        <translation>已固定到側邊欄：%@</translation>
    </message>
    <message>
        <source>已复制 %lld 项，%lld 项失败，Ctrl+Z 撤销</source>
        <translation>已複製 %1$lld 項，%2$lld 項失敗，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已复制 %lld 项，Ctrl+Z 撤销</source>
        <translation>已複製 %lld 項，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已复制图片，到聊天窗口按 Ctrl+V 粘贴</source>
        <translation>已複製圖片，到聊天視窗按 Ctrl+V 貼上</translation>
    </message>
    <message>
        <source>已完成 %lld 张：%@</source>
        <translation>已完成 %lld 張：%@</translation>
    </message>
    <message>
        <source>已截帧：%@</source>
        <translation>已擷取影格：%@</translation>
    </message>
    <message>
        <source>已截帧：%@，Ctrl+Z 撤销</source>
        <translation>已擷取影格：%@，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已拷贝 %lld 项，到目标文件夹按 Ctrl+V 粘贴</source>
        <translation>已複製 %lld 項，到目標資料夾按 Ctrl+V 貼上</translation>
    </message>
    <message>
        <source>已拷贝路径</source>
        <translation>已複製路徑</translation>
    </message>
    <message>
        <source>已撤销%@：原图已放回（编辑结果在废纸篓中），Ctrl+Shift+Z 重做</source>
        <translation>已復原%@：原圖已還原（編輯結果在垃圾桶中），Ctrl+Shift+Z 重做</translation>
    </message>
    <message>
        <source>已撤销“%@”，Ctrl+Shift+Z 重做</source>
        <translation>已復原「%@」，Ctrl+Shift+Z 重做</translation>
    </message>
    <message>
        <source>已撤销“%@”：名称改回“%@”，Ctrl+Shift+Z 重做</source>
        <translation>已復原「%1$@」：名稱改回「%2$@」，Ctrl+Shift+Z 重做</translation>
    </message>
    <message>
        <source>已撤销复制 %lld 项</source>
        <translation>已復原複製 %lld 項</translation>
    </message>
    <message>
        <source>已撤销复制 %lld 项，Ctrl+Shift+Z 重做</source>
        <translation>已復原複製 %lld 項，Ctrl+Shift+Z 重做</translation>
    </message>
    <message>
        <source>已撤销批量处理：%lld 张原图已放回（处理结果在废纸篓中），Ctrl+Shift+Z 重做</source>
        <translation>已復原批次處理：%lld 張原圖已還原（處理結果在垃圾桶中），Ctrl+Shift+Z 重做</translation>
    </message>
    <message>
        <source>已撤销新建文件夹“%@”，Ctrl+Shift+Z 重做</source>
        <translation>已復原新增資料夾「%@」，Ctrl+Shift+Z 重做</translation>
    </message>
    <message>
        <source>已撤销添加到相册“%@”，Ctrl+Shift+Z 重做</source>
        <translation>已復原加入相簿「%@」，Ctrl+Shift+Z 重做</translation>
    </message>
    <message>
        <source>已撤销移动 %lld 项</source>
        <translation>已復原移動 %lld 項</translation>
    </message>
    <message>
        <source>已撤销移动 %lld 项，Ctrl+Shift+Z 重做</source>
        <translation>已復原移動 %lld 項，Ctrl+Shift+Z 重做</translation>
    </message>
    <message>
        <source>已放回原处 %lld 项</source>
        <translation>已還原 %lld 項</translation>
    </message>
    <message>
        <source>已放回原处 %lld 项（位于“%@”）</source>
        <translation>已還原 %lld 項（位於「%@」）</translation>
    </message>
    <message>
        <source>已放回原处 %lld 项（位于“%@”），Ctrl+Shift+Z 重做</source>
        <translation>已還原 %lld 項（位於「%@」），Ctrl+Shift+Z 重做</translation>
    </message>
    <message>
        <source>已放回原处 %lld 项，Ctrl+Shift+Z 重做</source>
        <translation>已還原 %lld 項，Ctrl+Shift+Z 重做</translation>
    </message>
    <message>
        <source>已新建文件夹“%@”，Ctrl+Z 撤销</source>
        <translation>已新增資料夾「%@」，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已新建相册“%@”</source>
        <translation>已新增相簿「%@」</translation>
    </message>
    <message>
        <source>已是默认看图软件</source>
        <translation>已是預設看圖軟體</translation>
    </message>
    <message>
        <source>已暂停　空格继续　Esc 退出</source>
        <translation>已暫停　空白鍵繼續　Esc 結束</translation>
    </message>
    <message>
        <source>已替换的原图在废纸篓中；关闭面板后在主窗口按 Ctrl+Z 可撤销这次替换（原图放回原处）。</source>
        <translation>已替換的原圖在垃圾桶中；關閉面板後在主視窗按 Ctrl+Z 可復原這次替換（原圖會還原）。</translation>
    </message>
    <message>
        <source>已有同名的项目</source>
        <translation>已有同名的項目</translation>
    </message>
    <message>
        <source>已添加 %lld 项到“%@”（%lld 项本来就在），Ctrl+Z 撤销</source>
        <translation>已將 %1$lld 項加入「%@」（%2$lld 項原本就在），Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已添加 %lld 项到“%@”，Ctrl+Z 撤销</source>
        <translation>已將 %lld 項加入「%@」，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已移到废纸篓 %lld 项</source>
        <translation>已將 %lld 項移到垃圾桶</translation>
    </message>
    <message>
        <source>已移到废纸篓 %lld 项，%lld 项失败</source>
        <translation>已將 %1$lld 項移到垃圾桶，%2$lld 項失敗</translation>
    </message>
    <message>
        <source>已移到废纸篓 %lld 项，%lld 项失败，Ctrl+Z 撤销</source>
        <translation>已將 %1$lld 項移到垃圾桶，%2$lld 項失敗，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已移到废纸篓 %lld 项，Ctrl+Z 撤销</source>
        <translation>已將 %lld 項移到垃圾桶，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已移动 %lld 项（%lld 项已从原磁盘删除原件），%lld 项失败，Ctrl+Z 撤销</source>
        <translation>已移動 %1$lld 項（%2$lld 項已從原磁碟刪除原件），%3$lld 項失敗，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已移动 %lld 项（%lld 项已从原磁盘删除原件），Ctrl+Z 撤销</source>
        <translation>已移動 %1$lld 項（%2$lld 項已從原磁碟刪除原件），Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已移动 %lld 项，%lld 项失败，Ctrl+Z 撤销</source>
        <translation>已移動 %1$lld 項，%2$lld 項失敗，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已移动 %lld 项，Ctrl+Z 撤销</source>
        <translation>已移動 %lld 項，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已移动，裁剪 %@ × %@，位于 %@, %@</source>
        <translation>已移動，裁切 %1$@ × %2$@，位於 %3$@，%4$@</translation>
    </message>
    <message>
        <source>已覆盖原图（原图在废纸篓中可放回）</source>
        <translation>已替換原圖（原圖在垃圾桶中可還原）</translation>
    </message>
    <message>
        <source>已覆盖原图（原图在废纸篓中可放回），Ctrl+Z 撤销</source>
        <translation>已替換原圖（原圖在垃圾桶中可還原），Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已设为桌面壁纸：%@（之后移走或删除这张图，壁纸会恢复默认）</source>
        <translation>已設為桌布：%@（之後移走或刪除這張圖，桌布會恢復預設）</translation>
    </message>
    <message>
        <source>已选 %lld 项</source>
        <translation>已選 %lld 項</translation>
    </message>
    <message>
        <source>已选 ✓</source>
        <translation>已選 ✓</translation>
    </message>
    <message>
        <source>已重做%@（原图在废纸篓中），Ctrl+Z 撤销</source>
        <translation>已重做%@（原圖在垃圾桶中），Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已重做“%@”，Ctrl+Z 撤销</source>
        <translation>已重做「%@」，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已重做“%@”：已重命名为“%@”，Ctrl+Z 撤销</source>
        <translation>已重做「%1$@」：改名為「%2$@」，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已重做批量处理：%lld 张（原图在废纸篓中），Ctrl+Z 撤销</source>
        <translation>已重做批次處理：%lld 張（原圖在垃圾桶中），Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>已重命名为 %@，Ctrl+Z 撤销</source>
        <translation>已重新命名為「%@」，Ctrl+Z 復原</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>幻灯片放映</source>
        <translation>投影片放映</translation>
    </message>
    <message>
        <source>序号位数：</source>
        <translation>序號位數：</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>应用裁剪</source>
        <translation>套用裁切</translation>
    </message>
    <message>
        <source>废纸篓里找不到“%@”的原图，可能已被清空或手动移走。当前文件保持不动。</source>
        <translation>垃圾桶裡找不到「%@」的原圖，可能已被清空或手動移走。目前檔案保持不動。</translation>
    </message>
    <message>
        <source>废纸篓里找不到“%@”的编辑结果，可能已被清空或手动移走。当前文件保持不动。</source>
        <translation>垃圾桶裡找不到「%@」的編輯結果，可能已被清空或手動移走。目前檔案保持不動。</translation>
    </message>
    <message>
        <source>废纸篓里找不到“%@”，可能已被清空或手动移走</source>
        <translation>垃圾桶裡找不到「%@」，可能已被清空或手動移走</translation>
    </message>
    <message>
        <source>开始压缩</source>
        <translation>開始壓縮</translation>
    </message>
    <message>
        <source>开始处理</source>
        <translation>開始處理</translation>
    </message>
    <message>
        <source>当前版本 %@</source>
        <translation>目前版本 %@</translation>
    </message>
    <message>
        <source>当前系统不支持输出此格式</source>
        <translation>目前系統不支援輸出此格式</translation>
    </message>
    <message>
        <source>影响下次打开 Lumvex 时的初始状态</source>
        <translation>影響下次開啟 Lumvex 時的初始狀態</translation>
    </message>
    <message>
        <source>影片</source>
        <translation>影片</translation>
    </message>
    <message>
        <source>待压缩</source>
        <translation>待壓縮</translation>
    </message>
    <message>
        <source>总是另存副本</source>
        <translation>總是另存副本</translation>
    </message>
    <message>
        <source>总是覆盖原图</source>
        <translation>總是替換原圖</translation>
    </message>
    <message>
        <source>悬浮玻璃</source>
        <translation>懸浮玻璃</translation>
    </message>
    <message>
        <source>成功 %lld 个</source>
        <translation>成功 %lld 個</translation>
    </message>
    <message>
        <source>成功 %lld 张</source>
        <translation>成功 %lld 張</translation>
    </message>
    <message>
        <source>截取当前画面，存为 JPEG</source>
        <translation>擷取目前畫面，存為 JPEG</translation>
    </message>
    <message>
        <source>截帧</source>
        <translation>擷取影格</translation>
    </message>
    <message>
        <source>截帧失败</source>
        <translation>擷取影格失敗</translation>
    </message>
    <message>
        <source>所有文件 (%@)</source>
        <translation>所有檔案 (%@)</translation>
    </message>
    <message>
        <source>打印…</source>
        <translation>列印…</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>打开文件夹…</source>
        <translation>開啟資料夾…</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>開啟的檔案太多</translation>
    </message>
    <message>
        <source>打开设置窗口（Ctrl+,）：语言、文件操作、键盘、幻灯片放映等</source>
        <translation>開啟設定視窗（Ctrl+,）：語言、檔案操作、鍵盤、投影片放映等</translation>
    </message>
    <message>
        <source>批处理</source>
        <translation>批次處理</translation>
    </message>
    <message>
        <source>批量压缩当前文件夹的全部视频</source>
        <translation>批次壓縮目前資料夾的全部影片</translation>
    </message>
    <message>
        <source>批量压缩当前文件夹的全部视频…</source>
        <translation>批次壓縮目前資料夾的全部影片…</translation>
    </message>
    <message>
        <source>批量压缩视频</source>
        <translation>批次壓縮影片</translation>
    </message>
    <message>
        <source>批量压缩视频…</source>
        <translation>批次壓縮影片…</translation>
    </message>
    <message>
        <source>批量压缩视频（%lld）…</source>
        <translation>批次壓縮影片（%lld 個）…</translation>
    </message>
    <message>
        <source>批量压缩选中的视频</source>
        <translation>批次壓縮選取的影片</translation>
    </message>
    <message>
        <source>批量压缩选中的视频…</source>
        <translation>批次壓縮選取的影片…</translation>
    </message>
    <message>
        <source>批量处理</source>
        <translation>批次處理</translation>
    </message>
    <message>
        <source>批量处理当前文件夹的全部图片</source>
        <translation>批次處理目前資料夾的全部圖片</translation>
    </message>
    <message>
        <source>批量处理当前文件夹的全部图片…</source>
        <translation>批次處理目前資料夾的全部圖片…</translation>
    </message>
    <message>
        <source>批量处理的撤销 / 重做还没完成</source>
        <translation>批次處理的復原 / 重做還沒完成</translation>
    </message>
    <message>
        <source>批量处理选中的图片</source>
        <translation>批次處理選取的圖片</translation>
    </message>
    <message>
        <source>批量处理选中的图片…</source>
        <translation>批次處理選取的圖片…</translation>
    </message>
    <message>
        <source>批量处理（%lld 张）…</source>
        <translation>批次處理（%lld 張）…</translation>
    </message>
    <message>
        <source>批量添加 Logo 水印</source>
        <translation>批次新增標誌浮水印</translation>
    </message>
    <message>
        <source>批量添加水印…</source>
        <translation>批次新增浮水印…</translation>
    </message>
    <message>
        <source>批量添加水印（%lld 张）…</source>
        <translation>批次新增浮水印（%lld 張）…</translation>
    </message>
    <message>
        <source>批量调整（旋转、翻转、色彩、锐化 / 模糊）</source>
        <translation>批次調整（旋轉、翻轉、色彩、銳利化 / 模糊）</translation>
    </message>
    <message>
        <source>找不到 %@。</source>
        <translation>找不到 %@。</translation>
    </message>
    <message>
        <source>找不到 lumvex.desktop</source>
        <translation>找不到 lumvex.desktop</translation>
    </message>
    <message>
        <source>找不到“%@”，无法设为桌面图片。</source>
        <translation>找不到「%@」，無法設為桌布。</translation>
    </message>
    <message>
        <source>找不到文件夹：%@（可能已被删除、移到废纸篓，或所在磁盘未连接；可右键取消固定）</source>
        <translation>找不到資料夾：%@（可能已被刪除、移到垃圾桶，或所在磁碟未連線；可按右鍵取消固定）</translation>
    </message>
    <message>
        <source>找不到路径：%@</source>
        <translation>找不到路徑：%@</translation>
    </message>
    <message>
        <source>找到 %lld 项（共 %lld 项）</source>
        <translation>找到 %1$lld 個檔案（共 %2$lld 個）</translation>
    </message>
    <message>
        <source>找到 %lld 项（共 %lld 项），按下箭头键转到“%@”</source>
        <translation>找到 %1$lld 個檔案（共 %2$lld 個），按向下鍵前往「%1$@」</translation>
    </message>
    <message>
        <source>把 JPEG、PNG、HEIC、WebP、GIF、TIFF、BMP 等常见图片的默认打开程序设为 Lumvex，之后在文件管理器里双击图片就用 Lumvex 打开。RAW 和视频不改。想换回来：在文件管理器里右键一张图片，在“打开方式”或“属性”里选别的程序并设为默认。</source>
        <translation>把 JPEG、PNG、HEIC、WebP、GIF、TIFF、BMP 等常見圖片的預設開啟程式設為 Lumvex，之後在檔案管理員裡按兩下圖片就會用 Lumvex 開啟。RAW 和影片不受影響。若要改回：在檔案管理員中對圖片按右鍵，在「開啟方式」或「內容」裡選擇其他程式並設為預設。</translation>
    </message>
    <message>
        <source>拍摄位置</source>
        <translation>拍攝位置</translation>
    </message>
    <message>
        <source>拖动框选裁剪范围</source>
        <translation>拖曳框選裁切範圍</translation>
    </message>
    <message>
        <source>拖动移动位置；拖右下角圆点缩放，拖顶部圆点旋转。</source>
        <translation>拖曳移動位置；拖右下角圓點縮放，拖頂部圓點旋轉。</translation>
    </message>
    <message>
        <source>拖动绘制；点击已有标注可选中/拖动，Delete 删除选中</source>
        <translation>拖曳繪製；點選已有標註可選取/拖曳，Delete 刪除選取</translation>
    </message>
    <message>
        <source>拖动黄色手柄，或按 ← → 移动、↑ ↓ 换手柄
Shift+← → 一秒，Page Up/Down 十秒，Home/End 到两端
Enter 或“修剪”另存为副本，Esc 或“取消”放弃</source>
        <translation>拖曳黃色控點，或按 ← → 移動、↑ ↓ 換控點
Shift+← → 一秒，Page Up/Down 十秒，Home/End 到兩端
Enter 或「修剪」另存為副本，Esc 或「取消」放棄</translation>
    </message>
    <message>
        <source>拷贝</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>拷贝文件</source>
        <translation>複製檔案</translation>
    </message>
    <message>
        <source>拷贝路径</source>
        <translation>複製路徑</translation>
    </message>
    <message>
        <source>拷贝（%lld 项）</source>
        <translation>複製（%lld 項）</translation>
    </message>
    <message>
        <source>拷贝（Ctrl+C）</source>
        <translation>複製（Ctrl+C）</translation>
    </message>
    <message>
        <source>指定文件夹</source>
        <translation>指定資料夾</translation>
    </message>
    <message>
        <source>指针位置：%1，%2
按 Esc 取消</source>
        <translation>指標位置：%1，%2
按 Esc 取消</translation>
    </message>
    <message>
        <source>按宽度（像素）</source>
        <translation>依寬度（像素）</translation>
    </message>
    <message>
        <source>按百分比（%）</source>
        <translation>依百分比（%）</translation>
    </message>
    <message>
        <source>按规则重命名（前缀 + 序号）</source>
        <translation>依規則重新命名（字首 + 序號）</translation>
    </message>
    <message>
        <source>按长边（像素）</source>
        <translation>依長邊（像素）</translation>
    </message>
    <message>
        <source>按高度（像素）</source>
        <translation>依高度（像素）</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>排序</translation>
    </message>
    <message>
        <source>排序方式</source>
        <translation>排序方式</translation>
    </message>
    <message>
        <source>排序顺序</source>
        <translation>順序</translation>
    </message>
    <message>
        <source>搜索文件名</source>
        <translation>搜尋名稱</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>復原</translation>
    </message>
    <message>
        <source>撤销%@</source>
        <translation>復原%@</translation>
    </message>
    <message>
        <source>撤销批量处理时有 %lld 张没有处理</source>
        <translation>復原批次處理時有 %lld 張沒有處理</translation>
    </message>
    <message>
        <source>撤销批量处理（%lld 张）？</source>
        <translation>復原批次處理（%lld 張）？</translation>
    </message>
    <message>
        <source>播放 / 暂停（空格）</source>
        <translation>播放 / 暫停（空白鍵）</translation>
    </message>
    <message>
        <source>播放进度</source>
        <translation>播放進度</translation>
    </message>
    <message>
        <source>播放速度</source>
        <translation>播放速度</translation>
    </message>
    <message>
        <source>播放速度：%@</source>
        <translation>播放速度：%@</translation>
    </message>
    <message>
        <source>操作不被允许</source>
        <translation>不允許此操作</translation>
    </message>
    <message>
        <source>操作被中断</source>
        <translation>操作已中斷</translation>
    </message>
    <message>
        <source>操作超时</source>
        <translation>操作逾時</translation>
    </message>
    <message>
        <source>改为显示文件夹 %@。</source>
        <translation>改為顯示資料夾 %@。</translation>
    </message>
    <message>
        <source>放大（+）</source>
        <translation>放大（+）</translation>
    </message>
    <message>
        <source>放弃</source>
        <translation>放棄</translation>
    </message>
    <message>
        <source>放弃添加的水印？</source>
        <translation>要放棄新增的浮水印嗎？</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>數值</translation>
    </message>
    <message>
        <source>数据库出错（错误码 %lld）</source>
        <translation>資料庫出錯（錯誤碼 %lld）</translation>
    </message>
    <message>
        <source>数据库文件已损坏</source>
        <translation>資料庫檔案已損壞</translation>
    </message>
    <message>
        <source>数据库是只读的</source>
        <translation>資料庫是唯讀的</translation>
    </message>
    <message>
        <source>数据库正被占用，请稍后再试</source>
        <translation>資料庫使用中，請稍後再試</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>文件不完整或已损坏</source>
        <translation>檔案不完整或已損壞</translation>
    </message>
    <message>
        <source>文件保存在 %@。</source>
        <translation>檔案儲存在 %@。</translation>
    </message>
    <message>
        <source>文件信息</source>
        <translation>檔案資訊</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>文件名不能包含 / 或 :</source>
        <translation>名稱不能包含 / 或 :</translation>
    </message>
    <message>
        <source>文件名：</source>
        <translation>名稱：</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>檔案太大</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>資料夾</translation>
    </message>
    <message>
        <source>文件夹不是空的</source>
        <translation>資料夾不是空的</translation>
    </message>
    <message>
        <source>文件夹名称不能以“.”开头（会变成隐藏文件夹）</source>
        <translation>資料夾名稱不能以「.」開頭（會變成隱藏資料夾）</translation>
    </message>
    <message>
        <source>文件夹名称不能包含 / 或 :</source>
        <translation>資料夾名稱不能包含 / 或 :</translation>
    </message>
    <message>
        <source>文件夹已不存在：%@</source>
        <translation>資料夾已不存在：%@</translation>
    </message>
    <message>
        <source>文件夹颜色</source>
        <translation>資料夾顏色</translation>
    </message>
    <message>
        <source>文件夹：</source>
        <translation>資料夾：</translation>
    </message>
    <message>
        <source>文件已在别处更改</source>
        <translation>檔案已在別處變更</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>檔案或資料夾不存在</translation>
    </message>
    <message>
        <source>文件操作</source>
        <translation>檔案操作</translation>
    </message>
    <message>
        <source>文件是空的</source>
        <translation>檔案是空的</translation>
    </message>
    <message>
        <source>文件里没有视频轨道。</source>
        <translation>檔案裡沒有影片軌道。</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>文字内容</source>
        <translation>文字內容</translation>
    </message>
    <message>
        <source>文字图层：%@</source>
        <translation>文字圖層：%@</translation>
    </message>
    <message>
        <source>文字标注</source>
        <translation>文字標註</translation>
    </message>
    <message>
        <source>文字标注：%@</source>
        <translation>文字標註：%@</translation>
    </message>
    <message>
        <source>文字水印</source>
        <translation>文字浮水印</translation>
    </message>
    <message>
        <source>文稿</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>新主题在重新打开窗口后生效。</source>
        <translation>新主題在重新開啟視窗後生效。</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>新增資料夾</translation>
    </message>
    <message>
        <source>新建文件夹…</source>
        <translation>新增資料夾…</translation>
    </message>
    <message>
        <source>新建文件夹失败：%@</source>
        <translation>新增資料夾失敗：%@</translation>
    </message>
    <message>
        <source>新建相册</source>
        <translation>新增相簿</translation>
    </message>
    <message>
        <source>新建相册…</source>
        <translation>新增相簿…</translation>
    </message>
    <message>
        <source>新建相册失败：%@</source>
        <translation>新增相簿失敗：%@</translation>
    </message>
    <message>
        <source>新的相册名称：</source>
        <translation>新的相簿名稱：</translation>
    </message>
    <message>
        <source>方向键移动裁剪框（第一次按下时选中整张图片），Shift+方向键移动十倍距离，Ctrl+方向键移动右边或下边</source>
        <translation>方向鍵移動裁切框（第一次按下時選取整張圖片），Shift+方向鍵移動十倍距離，Ctrl+方向鍵移動右邊或下邊</translation>
    </message>
    <message>
        <source>方案名称</source>
        <translation>預設集名稱</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>旋转 / 亮度 / 对比度 / 饱和度（A）</source>
        <translation>旋轉 / 亮度 / 對比度 / 飽和度（A）</translation>
    </message>
    <message>
        <source>旋转后如何处理画面？</source>
        <translation>旋轉後如何處理畫面？</translation>
    </message>
    <message>
        <source>旋转画布</source>
        <translation>旋轉畫布</translation>
    </message>
    <message>
        <source>旋转视频</source>
        <translation>旋轉影片</translation>
    </message>
    <message>
        <source>旋转角度</source>
        <translation>旋轉角度</translation>
    </message>
    <message>
        <source>无位置信息</source>
        <translation>無位置資訊</translation>
    </message>
    <message>
        <source>无效的参数</source>
        <translation>無效的參數</translation>
    </message>
    <message>
        <source>无效的显示尺寸</source>
        <translation>無效的顯示尺寸</translation>
    </message>
    <message>
        <source>无法保存设置：%@</source>
        <translation>無法儲存設定：%@</translation>
    </message>
    <message>
        <source>无法写入照片信息</source>
        <translation>無法寫入照片資訊</translation>
    </message>
    <message>
        <source>无法创建图片文件。</source>
        <translation>無法建立圖片檔案。</translation>
    </message>
    <message>
        <source>无法创建输出文件夹：%@</source>
        <translation>無法建立輸出資料夾：%@</translation>
    </message>
    <message>
        <source>无法加载图片</source>
        <translation>無法載入圖片</translation>
    </message>
    <message>
        <source>无法在状态文件夹“%@”中记下这次替换（%@），原图未改动</source>
        <translation>無法在狀態資料夾「%1$@」中記下這次替換（%2$@），原圖未變更</translation>
    </message>
    <message>
        <source>无法打印“%@”</source>
        <translation>無法列印「%@」</translation>
    </message>
    <message>
        <source>无法打开</source>
        <translation>無法開啟</translation>
    </message>
    <message>
        <source>无法打开地图</source>
        <translation>無法開啟地圖</translation>
    </message>
    <message>
        <source>无法打开地图，请稍后重试。</source>
        <translation>無法開啟地圖，請稍後重試。</translation>
    </message>
    <message>
        <source>无法打开数据库</source>
        <translation>無法開啟資料庫</translation>
    </message>
    <message>
        <source>无法打开资料库 %@。这次新建的相册和加入相册的照片只保存在内存里，退出 Lumvex 后会丢失。</source>
        <translation>無法開啟相簿資料庫 %@。這次新增的相簿和加入相簿的照片只儲存在記憶體裡，結束 Lumvex 後會遺失。</translation>
    </message>
    <message>
        <source>无法打开这个文件夹：%@（%@）</source>
        <translation>無法開啟這個資料夾：%1$@（%2$@）</translation>
    </message>
    <message>
        <source>无法打开邮件程序</source>
        <translation>無法開啟郵件程式</translation>
    </message>
    <message>
        <source>无法打开：%@</source>
        <translation>無法開啟：%@</translation>
    </message>
    <message>
        <source>无法生成压缩文件（错误 %lld）</source>
        <translation>無法產生 Zip 封存檔（錯誤 %lld）</translation>
    </message>
    <message>
        <source>无法移动原图到废纸篓：%@</source>
        <translation>無法移動原圖到垃圾桶：%@</translation>
    </message>
    <message>
        <source>无法解码视频轨道</source>
        <translation>無法解碼影片軌道</translation>
    </message>
    <message>
        <source>无法设为桌面壁纸</source>
        <translation>無法設為桌布</translation>
    </message>
    <message>
        <source>无法访问文件</source>
        <translation>無法存取檔案</translation>
    </message>
    <message>
        <source>无法读取图片</source>
        <translation>無法讀取圖片</translation>
    </message>
    <message>
        <source>无法读取这张图片</source>
        <translation>無法讀取這張圖片</translation>
    </message>
    <message>
        <source>无法读取：%@</source>
        <translation>無法讀取：%@</translation>
    </message>
    <message>
        <source>无法载入视频播放组件 %@，应用内不能播放视频</source>
        <translation>無法載入影片播放元件 %@，程式內無法播放影片</translation>
    </message>
    <message>
        <source>无法预览该文件</source>
        <translation>無法預覽這個檔案</translation>
    </message>
    <message>
        <source>无记录</source>
        <translation>沒有最近開啟的資料夾</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>檢視</translation>
    </message>
    <message>
        <source>显示侧栏</source>
        <translation>顯示側邊欄</translation>
    </message>
    <message>
        <source>显示信息面板</source>
        <translation>顯示資訊面板</translation>
    </message>
    <message>
        <source>显示模式</source>
        <translation>檢視模式</translation>
    </message>
    <message>
        <source>显示的仍是原来的相册。</source>
        <translation>顯示的仍是原來的相簿。</translation>
    </message>
    <message>
        <source>显示设置</source>
        <translation>檢視選項</translation>
    </message>
    <message>
        <source>显示隐藏文件</source>
        <translation>顯示隱藏檔案</translation>
    </message>
    <message>
        <source>暂时无法完成，请稍后再试</source>
        <translation>暫時無法完成，請稍後再試</translation>
    </message>
    <message>
        <source>更多</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>替換</translation>
    </message>
    <message>
        <source>替换 %lld 张原图？</source>
        <translation>替換 %lld 張原圖？</translation>
    </message>
    <message>
        <source>替换原图</source>
        <translation>替換原圖</translation>
    </message>
    <message>
        <source>替换原图前需要确认</source>
        <translation>替換原圖前先確認</translation>
    </message>
    <message>
        <source>替换时原图会先移到废纸篓（可放回），再写入处理结果。</source>
        <translation>替換時原圖會先移到垃圾桶（可還原），再寫入處理結果。</translation>
    </message>
    <message>
        <source>替换，以后不再提醒</source>
        <translation>替換，以後不再提醒</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>最近打开的文件夹</source>
        <translation>最近開啟的資料夾</translation>
    </message>
    <message>
        <source>有 %lld 个项目因名称无法识别而未显示</source>
        <translation>有 %lld 個項目因名稱無法識別而未顯示</translation>
    </message>
    <message>
        <source>有 %lld 个项目没有复制成功</source>
        <translation>有 %lld 個項目沒有複製成功</translation>
    </message>
    <message>
        <source>有 %lld 个项目没有放回原处</source>
        <translation>有 %lld 個項目沒有還原</translation>
    </message>
    <message>
        <source>有 %lld 个项目没有移到废纸篓</source>
        <translation>有 %lld 個項目沒有移到垃圾桶</translation>
    </message>
    <message>
        <source>有 %lld 个项目没有移动成功</source>
        <translation>有 %lld 個項目沒有移動成功</translation>
    </message>
    <message>
        <source>未命名方案</source>
        <translation>未命名預設集</translation>
    </message>
    <message>
        <source>未处理 %lld 张：%@</source>
        <translation>未處理 %lld 張：%@</translation>
    </message>
    <message>
        <source>未知原因</source>
        <translation>未知原因</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>未知錯誤</translation>
    </message>
    <message>
        <source>未选择文件</source>
        <translation>未選擇檔案</translation>
    </message>
    <message>
        <source>未选择文件夹</source>
        <translation>未選擇資料夾</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>檢視</translation>
    </message>
    <message>
        <source>标注</source>
        <translation>標註</translation>
    </message>
    <message>
        <source>标注…</source>
        <translation>標註…</translation>
    </message>
    <message>
        <source>标注保存失败</source>
        <translation>標註儲存失敗</translation>
    </message>
    <message>
        <source>标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）</source>
        <translation>標註（箭頭 / 矩形 / 橢圓 / 畫筆 / 文字）</translation>
    </message>
    <message>
        <source>根据画面整体亮度自动估算一组参数，仍可继续手动微调</source>
        <translation>根據畫面整體亮度自動估算一組參數，仍可繼續手動微調</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>桌面</source>
        <translation>桌面</translation>
    </message>
    <message>
        <source>桌面拒绝了设置桌面图片的请求。</source>
        <translation>桌面拒絕了設定桌布的請求。</translation>
    </message>
    <message>
        <source>桌面没有保存这项设置。</source>
        <translation>桌面沒有儲存這項設定。</translation>
    </message>
    <message>
        <source>桌面没有回应设置桌面图片的请求。</source>
        <translation>桌面沒有回應設定桌布的請求。</translation>
    </message>
    <message>
        <source>检查更新…</source>
        <translation>檢查更新…</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>橢圓</translation>
    </message>
    <message>
        <source>模糊</source>
        <translation>模糊</translation>
    </message>
    <message>
        <source>橙色</source>
        <translation>橘色</translation>
    </message>
    <message>
        <source>正在保存…</source>
        <translation>正在儲存…</translation>
    </message>
    <message>
        <source>正在停止…</source>
        <translation>正在停止…</translation>
    </message>
    <message>
        <source>正在停止…等待 %lld 张处理完</source>
        <translation>正在停止…等待 %lld 張處理完</translation>
    </message>
    <message>
        <source>正在停止…等待 %lld 张处理完。正在编码的 HEIC/AVIF 图片无法中断，需等它编码完成</source>
        <translation>正在停止…等待 %lld 張處理完。正在編碼的 HEIC/AVIF 圖片無法中斷，需等編碼完成</translation>
    </message>
    <message>
        <source>正在停止…等待 %lld 张处理完。正在编码的 HEIC/AVIF 图片无法中断，预计还需约 %lld 秒</source>
        <translation>正在停止…等待 %1$lld 張處理完。正在編碼的 HEIC/AVIF 圖片無法中斷，預計還需約 %2$lld 秒</translation>
    </message>
    <message>
        <source>正在准备复制 %lld 项…</source>
        <translation>正在準備複製 %lld 項…</translation>
    </message>
    <message>
        <source>正在准备移动 %lld 项…</source>
        <translation>正在準備移動 %lld 項…</translation>
    </message>
    <message>
        <source>正在处理…</source>
        <translation>正在處理…</translation>
    </message>
    <message>
        <source>正在复制 %lld 项…</source>
        <translation>正在複製 %lld 項…</translation>
    </message>
    <message>
        <source>正在导出 %lld%</source>
        <translation>正在匯出 %lld%</translation>
    </message>
    <message>
        <source>正在截帧…</source>
        <translation>正在擷取影格…</translation>
    </message>
    <message>
        <source>正在打开“%@”…</source>
        <translation>正在開啟「%@」…</translation>
    </message>
    <message>
        <source>正在扫描…</source>
        <translation>正在掃描…</translation>
    </message>
    <message>
        <source>正在撤销批处理…</source>
        <translation>正在復原批次處理…</translation>
    </message>
    <message>
        <source>正在撤销批处理… %@ / %@</source>
        <translation>正在復原批次處理… %1$@ / %2$@</translation>
    </message>
    <message>
        <source>正在放回原处… %@ / %@</source>
        <translation>正在還原… %1$@ / %2$@</translation>
    </message>
    <message>
        <source>正在查看拖入的 %lld 项…</source>
        <translation>正在檢查拖入的 %lld 項…</translation>
    </message>
    <message>
        <source>正在检查…</source>
        <translation>正在檢查…</translation>
    </message>
    <message>
        <source>正在添加 %lld 项到“%@”…</source>
        <translation>正在將 %lld 項加入「%@」…</translation>
    </message>
    <message>
        <source>正在移到废纸篓… %@ / %@</source>
        <translation>正在移到垃圾桶… %1$@ / %2$@</translation>
    </message>
    <message>
        <source>正在移动 %lld 项…</source>
        <translation>正在移動 %lld 項…</translation>
    </message>
    <message>
        <source>正在编辑、批处理、压缩或拷贝，完成或取消后才能重新打开。</source>
        <translation>正在編輯、批次處理、壓縮或複製，完成或取消後才能重新開啟。</translation>
    </message>
    <message>
        <source>正在编辑图片（标注、裁剪或调整），完成或取消后才能切换主题。</source>
        <translation>正在編輯圖片（標註、裁切或調整），完成或取消後才能切換主題。</translation>
    </message>
    <message>
        <source>正在被使用</source>
        <translation>使用中</translation>
    </message>
    <message>
        <source>正在读取位置信息…</source>
        <translation>正在讀取位置資訊…</translation>
    </message>
    <message>
        <source>正在重做批处理…</source>
        <translation>正在重做批次處理…</translation>
    </message>
    <message>
        <source>正在重做批处理… %@ / %@</source>
        <translation>正在重做批次處理… %1$@ / %2$@</translation>
    </message>
    <message>
        <source>正角度顺时针，范围 −180° 至 +180°，可输入小数。回车仅确认角度。</source>
        <translation>正角度順時針，範圍 −180° 至 +180°，可輸入小數。Enter 僅確認角度。</translation>
    </message>
    <message>
        <source>此文件夹是空的</source>
        <translation>此資料夾是空的</translation>
    </message>
    <message>
        <source>此电脑</source>
        <translation>本機</translation>
    </message>
    <message>
        <source>每张停留 %lld 秒</source>
        <translation>每張停留 %lld 秒</translation>
    </message>
    <message>
        <source>每张停留时间</source>
        <translation>每張停留時間</translation>
    </message>
    <message>
        <source>每张原图会先移到废纸篓（可放回），再写入处理结果。可在“设置”中重新开启此提醒。</source>
        <translation>每張原圖會先移到垃圾桶（可還原），再寫入處理結果。可在「設定」中重新開啟此提醒。</translation>
    </message>
    <message>
        <source>每次询问</source>
        <translation>每次詢問</translation>
    </message>
    <message>
        <source>水印 / Logo</source>
        <translation>浮水印 / 標誌</translation>
    </message>
    <message>
        <source>水印保存失败</source>
        <translation>浮水印儲存失敗</translation>
    </message>
    <message>
        <source>水印图层</source>
        <translation>浮水印圖層</translation>
    </message>
    <message>
        <source>水印文字</source>
        <translation>浮水印文字</translation>
    </message>
    <message>
        <source>水印方案无法读取，原内容已另存为“%@”。</source>
        <translation>浮水印預設集無法讀取，原內容已另存為「%@」。</translation>
    </message>
    <message>
        <source>水印方案无法读取，原内容没能另存（%@）。</source>
        <translation>浮水印預設集無法讀取，原內容未能另存（%@）。</translation>
    </message>
    <message>
        <source>水印画布</source>
        <translation>浮水印畫布</translation>
    </message>
    <message>
        <source>水印编辑</source>
        <translation>浮水印編輯器</translation>
    </message>
    <message>
        <source>水平翻转</source>
        <translation>水平翻轉</translation>
    </message>
    <message>
        <source>水平翻转（左右镜像）</source>
        <translation>水平翻轉（左右鏡像）</translation>
    </message>
    <message>
        <source>水平翻转：左边换到右边，像照镜子</source>
        <translation>水平翻轉：左邊換到右邊，像照鏡子</translation>
    </message>
    <message>
        <source>水平边距</source>
        <translation>水平邊距</translation>
    </message>
    <message>
        <source>没有全部改成功：%@</source>
        <translation>沒有全部改成功：%@</translation>
    </message>
    <message>
        <source>没有写入“%@”的权限</source>
        <translation>沒有寫入「%@」的權限</translation>
    </message>
    <message>
        <source>没有可以加进相册的文件</source>
        <translation>沒有可以加進相簿的檔案</translation>
    </message>
    <message>
        <source>没有打开文件夹 %@ 的权限。</source>
        <translation>沒有開啟資料夾 %@ 的權限。</translation>
    </message>
    <message>
        <source>没有找到匹配“%@”的文件</source>
        <translation>沒有找到符合「%@」的檔案</translation>
    </message>
    <message>
        <source>没有撤销%@</source>
        <translation>無法復原%@</translation>
    </message>
    <message>
        <source>没有撤销复制</source>
        <translation>未能復原複製</translation>
    </message>
    <message>
        <source>没有撤销移动</source>
        <translation>未能復原移動</translation>
    </message>
    <message>
        <source>没有文件管理器响应，无法显示“%@”。</source>
        <translation>沒有檔案管理員回應，無法顯示「%@」。</translation>
    </message>
    <message>
        <source>没有文件管理器响应，无法显示“%@”和另外 %lld 项。</source>
        <translation>沒有檔案管理員回應，無法顯示「%@」和另外 %lld 項。</translation>
    </message>
    <message>
        <source>没有文件管理器响应，无法显示文件。</source>
        <translation>沒有檔案管理員回應，無法顯示檔案。</translation>
    </message>
    <message>
        <source>没有有效的裁剪选区</source>
        <translation>沒有有效的裁切選區</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>沒有權限</translation>
    </message>
    <message>
        <source>没有权限打开这个文件夹：%@</source>
        <translation>沒有權限開啟這個資料夾：%@</translation>
    </message>
    <message>
        <source>没有权限读取该文件</source>
        <translation>沒有權限讀取此檔案</translation>
    </message>
    <message>
        <source>没有标注内容</source>
        <translation>沒有標註內容</translation>
    </message>
    <message>
        <source>没有水印图层</source>
        <translation>沒有浮水印圖層</translation>
    </message>
    <message>
        <source>没有读取 %@ 的权限。</source>
        <translation>沒有讀取 %@ 的權限。</translation>
    </message>
    <message>
        <source>没有读取 %@ 的权限：不能打开它所在的文件夹 %@。</source>
        <translation>沒有讀取 %1$@ 的權限：無法開啟它所在的資料夾 %2$@。</translation>
    </message>
    <message>
        <source>没有重做%@</source>
        <translation>無法重做%@</translation>
    </message>
    <message>
        <source>没有需要保存的调整</source>
        <translation>沒有需要儲存的調整</translation>
    </message>
    <message>
        <source>没有需要复制的项目</source>
        <translation>沒有需要複製的項目</translation>
    </message>
    <message>
        <source>没能保存界面语言设置：%@</source>
        <translation>未能儲存介面語言設定：%@</translation>
    </message>
    <message>
        <source>没能导出诊断信息</source>
        <translation>無法匯出診斷資訊</translation>
    </message>
    <message>
        <source>没能打开邮件程序</source>
        <translation>無法開啟郵件程式</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>淺色</translation>
    </message>
    <message>
        <source>浏览、查看和简单编辑图片与视频</source>
        <translation>瀏覽、檢視和簡單編輯圖片與影片</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>加入</translation>
    </message>
    <message>
        <source>添加 Logo…</source>
        <translation>新增標誌圖片…</translation>
    </message>
    <message>
        <source>添加到相册</source>
        <translation>加入相簿</translation>
    </message>
    <message>
        <source>添加到相册失败：%@</source>
        <translation>加入相簿失敗：%@</translation>
    </message>
    <message>
        <source>添加图片…</source>
        <translation>新增圖片…</translation>
    </message>
    <message>
        <source>添加文字</source>
        <translation>新增文字</translation>
    </message>
    <message>
        <source>添加水印</source>
        <translation>新增浮水印</translation>
    </message>
    <message>
        <source>添加水印…</source>
        <translation>新增浮水印…</translation>
    </message>
    <message>
        <source>清理找不到的照片</source>
        <translation>清理找不到的照片</translation>
    </message>
    <message>
        <source>清理找不到的照片（%lld 项）</source>
        <translation>清理找不到的照片（%lld 項）</translation>
    </message>
    <message>
        <source>清除搜索</source>
        <translation>清除搜尋</translation>
    </message>
    <message>
        <source>清除记录</source>
        <translation>清除紀錄</translation>
    </message>
    <message>
        <source>渲染失败</source>
        <translation>渲染失敗</translation>
    </message>
    <message>
        <source>用其他应用打开…</source>
        <translation>用其他應用程式開啟…</translation>
    </message>
    <message>
        <source>用法：lumvex [选项] [--] [文件或文件夹…]
打开文件所在的文件夹并选中这些文件；Lumvex 已在运行时，交给正在运行的窗口。

选项：
  -h, --help     显示本帮助并退出
  -v, --version  显示版本并退出
  --             之后的参数都是文件名，即使以“-”开头
</source>
        <translation>用法：lumvex [選項] [--] [檔案或資料夾…]
開啟檔案所在的資料夾並選取這些檔案；若 Lumvex 已在執行，則交給執行中的視窗。

選項：
  -h, --help     顯示本說明並結束
  -v, --version  顯示版本並結束
  --             之後的參數都視為檔名，即使以「-」開頭
</translation>
    </message>
    <message>
        <source>用默认应用打开</source>
        <translation>用預設應用程式開啟</translation>
    </message>
    <message>
        <source>由于原位置存在同名文件，无法完全撤销，副本已保留在目标位置。</source>
        <translation>由於原位置存在同名檔案，無法完全復原，副本已保留在目標位置。</translation>
    </message>
    <message>
        <source>画笔</source>
        <translation>畫筆</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>介面語言</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>白色</translation>
    </message>
    <message>
        <source>目标位置留下了不完整的“%@”（可能是 0 字节的空文件），Lumvex 不会永久删除文件，请在文件管理器里手动删除：%@</source>
        <translation>目標位置留下了不完整的「%1$@」（可能是 0 位元組的空檔案），Lumvex 不會永久刪除檔案，請在檔案管理員裡手動刪除：%2$@</translation>
    </message>
    <message>
        <source>目标位置的“%@”没能移到废纸篓，所以没有替换（不会覆盖已有文件）</source>
        <translation>目標位置的「%@」未能移到垃圾桶，所以沒有替換（不會覆蓋已有檔案）</translation>
    </message>
    <message>
        <source>直接删除：文件复制到目标位置、核对大小一致后，从%@删除原件（和文件管理器的移动一致）。

备份到本机废纸篓：先把原件复制一份到这台电脑的废纸篓，再从%@删除。多一份可找回的备份，但大文件要多传一遍、占用本机空间。

两种方式都可以按 Ctrl+Z 撤销。这个选择会记住，可以在“设置 › 文件操作”里修改。</source>
        <translation>直接刪除：檔案複製到目標位置、核對大小一致後，從%1$@刪除原件（和檔案管理員的移動一致）。

備份到本機垃圾桶：先把原件複製一份到這台電腦的垃圾桶，再從%2$@刪除。多一份可找回的備份，但大檔案要多傳一遍、佔用本機空間。

兩種方式都可以按 Ctrl+Z 復原。這個選擇會記住，可以在「設定 › 檔案操作」裡修改。</translation>
    </message>
    <message>
        <source>相册</source>
        <translation>相簿</translation>
    </message>
    <message>
        <source>相册只记录照片在哪里，不会移动或复制文件。名称：</source>
        <translation>相簿只記錄照片在哪裡，不會移動或複製檔案。名稱：</translation>
    </message>
    <message>
        <source>相册名称</source>
        <translation>相簿名稱</translation>
    </message>
    <message>
        <source>相册已重命名为“%@”</source>
        <translation>相簿已重新命名為「%@」</translation>
    </message>
    <message>
        <source>相册是空的，删除后不能撤销。</source>
        <translation>相簿是空的，刪除後無法復原。</translation>
    </message>
    <message>
        <source>相册里的 %lld 项不会被删除，照片仍在原来的文件夹里。删除相册后不能撤销。</source>
        <translation>相簿裡的 %lld 項不會被刪除，照片仍在原來的資料夾裡。刪除相簿後不能復原。</translation>
    </message>
    <message>
        <source>看图软件</source>
        <translation>看圖軟體</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>确认数量</source>
        <translation>確認數量</translation>
    </message>
    <message>
        <source>磁盘是只读的</source>
        <translation>磁碟是唯讀的</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>磁碟空間不足</translation>
    </message>
    <message>
        <source>示例：%@</source>
        <translation>範例：%@</translation>
    </message>
    <message>
        <source>移到废纸篓</source>
        <translation>移到垃圾桶</translation>
    </message>
    <message>
        <source>移到废纸篓后，可以按 Ctrl+Z 撤销，或在废纸篓里用“放回原处”恢复。</source>
        <translation>移到垃圾桶後，可以按 Ctrl+Z 復原，或在垃圾桶裡用「還原」取回。</translation>
    </message>
    <message>
        <source>移到废纸篓（%@）</source>
        <translation>移到垃圾桶（%@）</translation>
    </message>
    <message>
        <source>移到废纸篓（%lld 项）</source>
        <translation>移到垃圾桶（%lld 項）</translation>
    </message>
    <message>
        <source>移到废纸篓：文件会从原来的文件夹移到废纸篓，所有相册里都不再显示。</source>
        <translation>移到垃圾桶：檔案會從原來的資料夾移到垃圾桶，所有相簿裡都不再顯示。</translation>
    </message>
    <message>
        <source>移到废纸篓：这些文件会从原来的文件夹移到废纸篓，所有相册里都不再显示。</source>
        <translation>移到垃圾桶：這些檔案會從原來的資料夾移到垃圾桶，所有相簿裡都不再顯示。</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>移动，原件备份到本机废纸篓</source>
        <translation>移動，原件備份到本機垃圾桶</translation>
    </message>
    <message>
        <source>移动，并删除原件</source>
        <translation>移動，並刪除原件</translation>
    </message>
    <message>
        <source>空格暂停　← / → 切换　Esc 退出</source>
        <translation>空白鍵暫停　← / → 切換　Esc 結束</translation>
    </message>
    <message>
        <source>空格键在图片中央放置所选工具的标注（文字会打开输入框），Delete 删除选中的标注，Ctrl+Z 撤销上一个标注，Enter 保存，Esc 取消</source>
        <translation>空白鍵在圖片中央放置所選工具的標註（文字會開啟輸入框），Delete 刪除選取的標註，Ctrl+Z 復原上一個標註，Enter 儲存，Esc 取消</translation>
    </message>
    <message>
        <source>立体黏土</source>
        <translation>立體黏土</translation>
    </message>
    <message>
        <source>立体黏土主题会读每个子文件夹里最新的三张图，画在文件夹上。网络盘上每读一个文件都要等网络，默认不读，文件夹显示为空。</source>
        <translation>立體黏土主題會讀每個子資料夾裡最新的三張圖，畫在資料夾上。網路磁碟上每讀一個檔案都要等網路，預設不讀，資料夾顯示為空。</translation>
    </message>
    <message>
        <source>立即检查</source>
        <translation>立即檢查</translation>
    </message>
    <message>
        <source>立即重新打开</source>
        <translation>立即重新開啟</translation>
    </message>
    <message>
        <source>立即重新打开窗口</source>
        <translation>立即重新開啟視窗</translation>
    </message>
    <message>
        <source>符号链接层数太多</source>
        <translation>符號連結層數太多</translation>
    </message>
    <message>
        <source>箭头</source>
        <translation>箭頭</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>類型</translation>
    </message>
    <message>
        <source>类型：</source>
        <translation>類型：</translation>
    </message>
    <message>
        <source>粗细</source>
        <translation>粗細</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>貼上</translation>
    </message>
    <message>
        <source>粘贴到当前文件夹（Ctrl+V）</source>
        <translation>貼上到目前資料夾（Ctrl+V）</translation>
    </message>
    <message>
        <source>系统不支持此操作</source>
        <translation>系統不支援此操作</translation>
    </message>
    <message>
        <source>系统不支持读取这种格式（%@）</source>
        <translation>系統不支援讀取這種格式（%@）</translation>
    </message>
    <message>
        <source>系统打不开这个视频（编码不支持，或扩展名和实际格式不符、文件已损坏）</source>
        <translation>系統無法開啟這個影片（編碼不支援，或副檔名和實際格式不符、檔案已損壞）</translation>
    </message>
    <message>
        <source>系统无法导出这种格式的视频。</source>
        <translation>系統無法匯出這種格式的影片。</translation>
    </message>
    <message>
        <source>系统蓝</source>
        <translation>系統藍</translation>
    </message>
    <message>
        <source>系统错误（错误码 %lld）</source>
        <translation>系統錯誤（錯誤碼 %lld）</translation>
    </message>
    <message>
        <source>红</source>
        <translation>紅</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>紅色</translation>
    </message>
    <message>
        <source>红：</source>
        <translation>紅：</translation>
    </message>
    <message>
        <source>纬度</source>
        <translation>緯度</translation>
    </message>
    <message>
        <source>经典</source>
        <translation>經典</translation>
    </message>
    <message>
        <source>经典黄</source>
        <translation>經典黃</translation>
    </message>
    <message>
        <source>经度</source>
        <translation>經度</translation>
    </message>
    <message>
        <source>结果与原图放在同一文件夹；重名时自动加序号，不覆盖任何文件。</source>
        <translation>結果與原圖放在同一資料夾；同名時自動加序號，不覆蓋任何檔案。</translation>
    </message>
    <message>
        <source>结果保存为新文件，原图不会被修改；重名时自动加序号，不覆盖任何文件。</source>
        <translation>結果儲存為新檔案，原圖不會被修改；同名時自動加序號，不覆蓋任何檔案。</translation>
    </message>
    <message>
        <source>统一输出 mp4，另存在原视频旁边（名称-压缩.mp4），不改动原文件。分辨率按短边算，只缩小不放大；码率不会超过原视频。音频转为 AAC 128 kbps。</source>
        <translation>統一輸出 MP4，另存在原影片旁邊（名稱-壓縮.mp4），不改動原檔案。解析度依短邊計算，只縮小不放大；位元速率不會超過原影片。音訊轉為 AAC 128 kbps。</translation>
    </message>
    <message>
        <source>继续播放</source>
        <translation>繼續播放</translation>
    </message>
    <message>
        <source>继续编辑</source>
        <translation>繼續編輯</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>綠</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>綠色</translation>
    </message>
    <message>
        <source>绿：</source>
        <translation>綠：</translation>
    </message>
    <message>
        <source>编码</source>
        <translation>編碼</translation>
    </message>
    <message>
        <source>编码器不支持这组设置</source>
        <translation>編碼器不支援這組設定</translation>
    </message>
    <message>
        <source>编码失败</source>
        <translation>編碼失敗</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>编辑时信息面板自动收起</source>
        <translation>編輯時自動隱藏資訊面板</translation>
    </message>
    <message>
        <source>编辑（裁剪等）</source>
        <translation>編輯（裁切等）</translation>
    </message>
    <message>
        <source>缩小（−）</source>
        <translation>縮小（−）</translation>
    </message>
    <message>
        <source>网盘（NAS 等）没有废纸篓，移动后原件进不了废纸篓。直接删除：和文件管理器、资源管理器一致，复制完成并核对大小一致后才删。备份到本机废纸篓：多一份可找回的备份，但大文件要多传一遍、占本机空间。两种方式都可以 Ctrl+Z 撤销。</source>
        <translation>網路磁碟（NAS 等）沒有垃圾桶，移動後原件無法放入垃圾桶。直接刪除：和檔案管理員的做法相同，複製完成並核對大小一致後才刪除。備份到本機垃圾桶：多一份可找回的備份，但大檔案要多傳一遍、佔用本機空間。兩種方式都可以按 Ctrl+Z 復原。</translation>
    </message>
    <message>
        <source>网络盘上显示文件夹预览</source>
        <translation>網路磁碟上顯示資料夾預覽</translation>
    </message>
    <message>
        <source>网络盘上的文件已失效</source>
        <translation>網路磁碟上的檔案已失效</translation>
    </message>
    <message>
        <source>网络连接不可用</source>
        <translation>網路連線不可用</translation>
    </message>
    <message>
        <source>翻转（镜像）</source>
        <translation>翻轉（鏡像）</translation>
    </message>
    <message>
        <source>自动下载并安装更新</source>
        <translation>自動下載並安裝更新</translation>
    </message>
    <message>
        <source>自动检查更新</source>
        <translation>自動檢查更新</translation>
    </message>
    <message>
        <source>自动裁掉空白</source>
        <translation>自動裁掉空白</translation>
    </message>
    <message>
        <source>自动（按分辨率推荐）</source>
        <translation>自動（依解析度）</translation>
    </message>
    <message>
        <source>自定颜色</source>
        <translation>自訂顏色</translation>
    </message>
    <message>
        <source>色相</source>
        <translation>色相</translation>
    </message>
    <message>
        <source>色相：</source>
        <translation>色相：</translation>
    </message>
    <message>
        <source>范围 5%–300%；可放大或缩小，放大最高到原图的 300%。</source>
        <translation>範圍 5%–300%；可放大或縮小，放大最高到原圖的 300%。</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>藍</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>藍色</translation>
    </message>
    <message>
        <source>蓝：</source>
        <translation>藍：</translation>
    </message>
    <message>
        <source>被替换的 %lld 个文件会从废纸篓放回原处。</source>
        <translation>被替換的 %lld 個檔案會從垃圾桶還原到原處。</translation>
    </message>
    <message>
        <source>被替换的“%@”会从废纸篓放回原处。</source>
        <translation>被替換的「%@」會從垃圾桶還原到原處。</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>裁切</translation>
    </message>
    <message>
        <source>裁剪 %@ × %@，位于 %@, %@</source>
        <translation>裁切 %1$@ × %2$@，位於 %3$@，%4$@</translation>
    </message>
    <message>
        <source>裁剪…</source>
        <translation>裁切…</translation>
    </message>
    <message>
        <source>裁剪保存失败</source>
        <translation>裁切儲存失敗</translation>
    </message>
    <message>
        <source>裁剪范围</source>
        <translation>裁切範圍</translation>
    </message>
    <message>
        <source>裁剪范围太小</source>
        <translation>裁切範圍太小</translation>
    </message>
    <message>
        <source>要从相册“%@”移除“%@”，还是把文件移到废纸篓？</source>
        <translation>要從相簿「%1$@」移除「%2$@」，還是把檔案移到垃圾桶？</translation>
    </message>
    <message>
        <source>要从相册“%@”移除这 %lld 项，还是把文件移到废纸篓？</source>
        <translation>要從相簿「%@」移除這 %lld 項，還是把檔案移到垃圾桶？</translation>
    </message>
    <message>
        <source>要删除相册“%@”吗？</source>
        <translation>要刪除相簿「%@」嗎？</translation>
    </message>
    <message>
        <source>要将“%@”移到废纸篓吗？</source>
        <translation>要將「%@」移到垃圾桶嗎？</translation>
    </message>
    <message>
        <source>要将“%@”移到废纸篓，并放回被它替换的文件吗？</source>
        <translation>要將「%@」移到垃圾桶，並還原被它替換的檔案嗎？</translation>
    </message>
    <message>
        <source>要将这 %lld 个项目移到废纸篓吗？</source>
        <translation>要將這 %lld 個項目移到垃圾桶嗎？</translation>
    </message>
    <message>
        <source>要将这 %lld 个项目移到废纸篓，并放回被替换的文件吗？</source>
        <translation>要將這 %lld 個項目移到垃圾桶，並還原被替換的檔案嗎？</translation>
    </message>
    <message>
        <source>要把这 %lld 个项目复制到“%@”吗？</source>
        <translation>要把這 %lld 個項目複製到「%@」嗎？</translation>
    </message>
    <message>
        <source>要把这 %lld 个项目移动到“%@”吗？</source>
        <translation>要把這 %lld 個項目移動到「%@」嗎？</translation>
    </message>
    <message>
        <source>要放入的：%@
已有的：%@

替换：已有的项目移到废纸篓（可 Ctrl+Z 撤销）。
跳过：这一项不处理。
保留两者：要放入的项目自动改名为“名称 (2)”。</source>
        <translation>要放入的項目：%1$@
現有項目：%2$@

替換：現有項目移到垃圾桶（可按 Ctrl+Z 復原）。
跳過：這一項不處理。
保留兩者：要放入的項目自動改名為「名稱 (2)」。</translation>
    </message>
    <message>
        <source>覆盖原图</source>
        <translation>替換原圖</translation>
    </message>
    <message>
        <source>覆盖时原图会先移到废纸篓（可放回），再写入编辑结果。</source>
        <translation>替換時原圖會先移到垃圾桶（可還原），再寫入編輯結果。</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>影片</translation>
    </message>
    <message>
        <source>视频不支持旋转</source>
        <translation>影片不支援旋轉</translation>
    </message>
    <message>
        <source>视频不支持标注</source>
        <translation>影片不支援標註</translation>
    </message>
    <message>
        <source>视频不支持裁剪</source>
        <translation>影片不支援裁切</translation>
    </message>
    <message>
        <source>视频不支持调整</source>
        <translation>影片不支援調整</translation>
    </message>
    <message>
        <source>视频另存失败</source>
        <translation>影片另存失敗</translation>
    </message>
    <message>
        <source>视频播放组件无法启动，应用内不能播放视频</source>
        <translation>影片播放元件無法啟動，程式內無法播放影片</translation>
    </message>
    <message>
        <source>视频码率</source>
        <translation>影片位元速率</translation>
    </message>
    <message>
        <source>视频，%@</source>
        <translation>影片，%@</translation>
    </message>
    <message>
        <source>解码失败</source>
        <translation>解碼失敗</translation>
    </message>
    <message>
        <source>记住我的选择</source>
        <translation>記住我的選擇</translation>
    </message>
    <message>
        <source>记住此选择，下次不再询问</source>
        <translation>記住我的選擇</translation>
    </message>
    <message>
        <source>设为桌面壁纸</source>
        <translation>設為桌布</translation>
    </message>
    <message>
        <source>设为默认看图软件</source>
        <translation>設為預設看圖軟體</translation>
    </message>
    <message>
        <source>设备不存在或未连接</source>
        <translation>裝置不存在或未連線</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>设置…</source>
        <translation>設定…</translation>
    </message>
    <message>
        <source>设置文件夹“%@”不存在</source>
        <translation>設定資料夾「%@」不存在</translation>
    </message>
    <message>
        <source>设置文件无法读取</source>
        <translation>設定檔案無法讀取</translation>
    </message>
    <message>
        <source>设置文件里还是原来的语言</source>
        <translation>設定檔案裡還是原來的語言</translation>
    </message>
    <message>
        <source>要停止正在进行的工作并退出吗？</source>
        <translation>要停止正在進行的工作並結束嗎？</translation>
    </message>
    <message>
        <source>正在批处理、拷贝或移动文件。Lumvex 会等正在处理的这一项完成后再停止并退出，已经完成的都会保留。</source>
        <translation>正在批次處理、複製或移動檔案。Lumvex 會等正在處理的這一項完成後再停止並結束，已經完成的都會保留。</translation>
    </message>
    <message>
        <source>停止并退出</source>
        <translation>停止並結束</translation>
    </message>
    <message>
        <source>正在保存编辑。停止并退出会放弃这次保存，原文件保持原样。</source>
        <translation>正在儲存編輯。「停止並結束」會放棄這次儲存，原檔案保持原樣。</translation>
    </message>
    <message>
        <source>诊断信息已导出</source>
        <translation>診斷資訊已匯出</translation>
    </message>
    <message>
        <source>详细信息</source>
        <translation>詳細資訊</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>请到 %@ 报告问题，可以附上用“帮助 › 导出诊断信息…”导出的 zip 文件。</source>
        <translation>請到 %@ 回報問題，可以附上用「說明 › 匯出診斷資訊…」匯出的 Zip 封存檔。</translation>
    </message>
    <message>
        <source>请把问题描述和诊断 zip 发送到 %@。</source>
        <translation>請把問題描述和診斷用的 Zip 封存檔傳送到 %@。</translation>
    </message>
    <message>
        <source>请描述遇到的问题，以及出现问题前做了哪些操作：</source>
        <translation>請描述遇到的問題，以及出現問題前做了哪些操作：</translation>
    </message>
    <message>
        <source>读写数据库时出错</source>
        <translation>讀寫資料庫時出錯</translation>
    </message>
    <message>
        <source>读写磁盘时出错</source>
        <translation>讀寫磁碟時出錯</translation>
    </message>
    <message>
        <source>调整</source>
        <translation>調整</translation>
    </message>
    <message>
        <source>调整保存失败</source>
        <translation>調整儲存失敗</translation>
    </message>
    <message>
        <source>调整失败</source>
        <translation>調整失敗</translation>
    </message>
    <message>
        <source>调整方式</source>
        <translation>調整大小</translation>
    </message>
    <message>
        <source>质量</source>
        <translation>品質</translation>
    </message>
    <message>
        <source>资源库</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>起始序号</source>
        <translation>起始序號</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>超出了磁碟配額</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>依照系統</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>路徑</translation>
    </message>
    <message>
        <source>路径中有一项不是文件夹</source>
        <translation>路徑中有一項不是資料夾</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>跳過</translation>
    </message>
    <message>
        <source>跳过 %lld 个（格式不支持）</source>
        <translation>跳過 %lld 個（格式不支援）</translation>
    </message>
    <message>
        <source>转换 / 调整大小…</source>
        <translation>轉換 / 調整大小…</translation>
    </message>
    <message>
        <source>软件更新</source>
        <translation>軟體更新</translation>
    </message>
    <message>
        <source>输入文件名中的文字，筛选当前文件夹</source>
        <translation>輸入名稱中的文字，篩選目前資料夾的檔案</translation>
    </message>
    <message>
        <source>输入新的文件名（含扩展名）：</source>
        <translation>輸入新的名稱（含副檔名）：</translation>
    </message>
    <message>
        <source>输入路径后按回车</source>
        <translation>輸入路徑後按 Enter</translation>
    </message>
    <message>
        <source>输出位置</source>
        <translation>輸出位置</translation>
    </message>
    <message>
        <source>输出格式</source>
        <translation>輸出格式</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>还不是默认看图软件</source>
        <translation>還不是預設看圖軟體</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>還原</translation>
    </message>
    <message>
        <source>还没有崩溃报告。
Lumvex 会在崩溃后的下一次启动时保存报告。</source>
        <translation>還沒有當機報告。
Lumvex 會在當機後的下一次啟動時儲存報告。</translation>
    </message>
    <message>
        <source>还没有添加 Logo 图层，建议使用透明背景的 PNG。</source>
        <translation>還沒有新增標誌圖層，建議使用透明背景的 PNG。</translation>
    </message>
    <message>
        <source>还没有添加内容，点击右上角“添加文字”或“添加图片…”。图片建议使用透明背景的 PNG。</source>
        <translation>還沒有新增內容，點選右上角「新增文字」或「新增圖片…」。圖片建議使用透明背景的 PNG。</translation>
    </message>
    <message>
        <source>这一项已经在“%@”里了</source>
        <translation>這個項目已經在「%@」裡了</translation>
    </message>
    <message>
        <source>这不是图片文件，或扩展名和实际格式不符</source>
        <translation>這不是圖片檔案，或副檔名和實際格式不符</translation>
    </message>
    <message>
        <source>这个文件保持不动。</source>
        <translation>這個檔案保持不動。</translation>
    </message>
    <message>
        <source>这个文件保持原样，没有被删除。所在磁盘可能没有废纸篓（如部分 U 盘、网络盘），Lumvex 不会永久删除文件；如确实要删除，请在文件管理器中处理。</source>
        <translation>這個檔案保持原樣，沒有被刪除。所在磁碟可能沒有垃圾桶（如部分隨身碟、網路磁碟），Lumvex 不會永久刪除檔案；如確實要刪除，請在檔案管理員中處理。</translation>
    </message>
    <message>
        <source>这个文件里没有视频轨道。</source>
        <translation>這個檔案裡沒有影片軌道。</translation>
    </message>
    <message>
        <source>这个桌面环境不支持设置桌面图片。</source>
        <translation>這個桌面環境不支援設定桌布。</translation>
    </message>
    <message>
        <source>这个相册里还没有照片</source>
        <translation>這個相簿裡還沒有照片</translation>
    </message>
    <message>
        <source>这个磁盘</source>
        <translation>這個磁碟</translation>
    </message>
    <message>
        <source>这个磁盘不支持此操作</source>
        <translation>這個磁碟不支援此操作</translation>
    </message>
    <message>
        <source>这个视频的编码无法在应用内播放</source>
        <translation>這個影片的編碼無法在程式內播放</translation>
    </message>
    <message>
        <source>这个项目已经在当前文件夹里</source>
        <translation>這個項目已經在目前資料夾裡</translation>
    </message>
    <message>
        <source>这些文件保持不动。</source>
        <translation>這些檔案保持不動。</translation>
    </message>
    <message>
        <source>这些文件保持原样，没有被删除。所在磁盘可能没有废纸篓（如部分 U 盘、网络盘），Lumvex 不会永久删除文件；如确实要删除，请在文件管理器中处理。</source>
        <translation>這些檔案保持原樣，沒有被刪除。所在磁碟可能沒有垃圾桶（如部分隨身碟、網路磁碟），Lumvex 不會永久刪除檔案；如確實要刪除，請在檔案管理員中處理。</translation>
    </message>
    <message>
        <source>这些项目已经在“%@”里了</source>
        <translation>這些項目已經在「%@」裡了</translation>
    </message>
    <message>
        <source>这些项目已经在当前文件夹里</source>
        <translation>這些項目已經在目前資料夾裡</translation>
    </message>
    <message>
        <source>这批处理结果会移到废纸篓，原图从废纸篓放回原处。</source>
        <translation>這批處理結果會移到垃圾桶，原圖從垃圾桶還原。</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>這是一個資料夾</translation>
    </message>
    <message>
        <source>这种格式不支持旋转</source>
        <translation>此格式不支援旋轉</translation>
    </message>
    <message>
        <source>这种格式不支持标注</source>
        <translation>此格式不支援標註</translation>
    </message>
    <message>
        <source>这种格式不支持裁剪</source>
        <translation>此格式不支援裁切</translation>
    </message>
    <message>
        <source>这种格式不支持调整</source>
        <translation>此格式不支援調整</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>結束全螢幕</translation>
    </message>
    <message>
        <source>退出对比（ESC）</source>
        <translation>結束比較（Esc）</translation>
    </message>
    <message>
        <source>适应窗口</source>
        <translation>符合視窗大小</translation>
    </message>
    <message>
        <source>适应窗口（0）</source>
        <translation>符合視窗大小（0）</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>選擇</translation>
    </message>
    <message>
        <source>选择 Logo 图片（建议透明背景 PNG）</source>
        <translation>選擇標誌圖片（建議使用透明背景的 PNG）</translation>
    </message>
    <message>
        <source>选择“替换”时原来的同名项目已移到废纸篓，没能自动放回，可以在废纸篓里找回</source>
        <translation>選擇「替換」時原來的同名項目已移到垃圾桶，未能自動還原，可以在垃圾桶裡找回</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>選擇…</translation>
    </message>
    <message>
        <source>选择批处理结果的保存文件夹</source>
        <translation>選擇批次處理結果的儲存資料夾</translation>
    </message>
    <message>
        <source>选择要作为水印的图片（建议透明背景 PNG）</source>
        <translation>選擇要作為浮水印的圖片（建議使用透明背景的 PNG）</translation>
    </message>
    <message>
        <source>选择颜色</source>
        <translation>選擇顏色</translation>
    </message>
    <message>
        <source>透明度</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>通过邮件发送…</source>
        <translation>透過郵件傳送…</translation>
    </message>
    <message>
        <source>部分图片放大倍数超过 300%</source>
        <translation>部分圖片放大倍數超過 300%</translation>
    </message>
    <message>
        <source>部分格式已用 Lumvex 打开（%lld / %lld）</source>
        <translation>%2$lld 種格式中，有 %1$lld 種預設用 Lumvex 開啟</translation>
    </message>
    <message>
        <source>部分项目在网络盘上，网络盘通常没有废纸篓，这些项目可能无法删除。Lumvex 不会永久删除文件。</source>
        <translation>部分項目在網路磁碟上，網路磁碟通常沒有垃圾桶，這些項目可能無法移到垃圾桶。Lumvex 不會永久刪除檔案。</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>重做%@</source>
        <translation>重做%@</translation>
    </message>
    <message>
        <source>重做批量处理时有 %lld 张没有处理</source>
        <translation>重做批次處理時有 %lld 張沒有處理</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <source>重命名…</source>
        <translation>重新命名…</translation>
    </message>
    <message>
        <source>重命名失败：%@</source>
        <translation>重新命名失敗：%@</translation>
    </message>
    <message>
        <source>重命名相册</source>
        <translation>重新命名相簿</translation>
    </message>
    <message>
        <source>重命名相册…</source>
        <translation>重新命名相簿…</translation>
    </message>
    <message>
        <source>重命名相册失败：%@</source>
        <translation>重新命名相簿失敗：%@</translation>
    </message>
    <message>
        <source>重新压缩（仅对 JPG/HEIC/WebP 等可压缩原图生效）</source>
        <translation>重新壓縮（僅對 JPG/HEIC/WebP 等可壓縮原圖生效）</translation>
    </message>
    <message>
        <source>重新打开 Lumvex 后生效。</source>
        <translation>重新開啟 Lumvex 後生效。</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>重設</translation>
    </message>
    <message>
        <source>链接数已达上限</source>
        <translation>連結數已達上限</translation>
    </message>
    <message>
        <source>锐化</source>
        <translation>銳利化</translation>
    </message>
    <message>
        <source>键盘</source>
        <translation>鍵盤</translation>
    </message>
    <message>
        <source>降序</source>
        <translation>遞減</translation>
    </message>
    <message>
        <source>隐藏侧栏</source>
        <translation>隱藏側邊欄</translation>
    </message>
    <message>
        <source>隐藏信息面板</source>
        <translation>隱藏資訊面板</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>靜音</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>顺序</source>
        <translation>順序</translation>
    </message>
    <message>
        <source>预览（第一张图片）</source>
        <translation>預覽（第一張圖片）</translation>
    </message>
    <message>
        <source>预设</source>
        <translation>預設集</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>顏色</translation>
    </message>
    <message>
        <source>颜色代码：</source>
        <translation>色碼：</translation>
    </message>
    <message>
        <source>颜色模式</source>
        <translation>顏色模式</translation>
    </message>
    <message>
        <source>饱和度</source>
        <translation>飽和度</translation>
    </message>
    <message>
        <source>饱和度：</source>
        <translation>飽和度：</translation>
    </message>
    <message>
        <source>黄色</source>
        <translation>黃色</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>黑色</translation>
    </message>
    <message>
        <source>默认显示信息面板</source>
        <translation>預設顯示資訊面板</translation>
    </message>
    <message>
        <source>默认看图软件</source>
        <translation>預設看圖軟體</translation>
    </message>
    <message>
        <source>，</source>
        <translation>，</translation>
    </message>
    <message>
        <source>，去掉了 %lld 条无法处理的音轨</source>
        <translation>，已移除 %lld 個無法處理的音軌</translation>
    </message>
</context>
</TS>
