<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>DialogSupport</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Gyrolan: “%1”的行数或节数过多，其余部分未读取。</source>
        <translation>Gyrolan: &quot;%1&quot; has too many lines or sections; the rest was not read.</translation>
    </message>
    <message>
        <source>无法保存“%1”：%2

刚才的更改只保留到程序结束。</source>
        <translation>Cannot save &quot;%1&quot;: %2

The changes just made are kept only until the program ends.</translation>
    </message>
    <message>
        <source>Gyrolan: “%1”不是普通文件或大于 %2 KiB，按不存在处理。</source>
        <translation>Gyrolan: &quot;%1&quot; is not a regular file or is larger than %2 KiB; it is treated as missing.</translation>
    </message>
    <message>
        <source>无法读取“%1”。</source>
        <translation>Cannot read &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>SkinMessages</name>
    <message>
        <source>此皮肤 &quot;%1&quot; 是制作版本 %2 量角器.<byte value="xd"/>
<byte value="xd"/>
删除此皮肤或获取版本%2 量角器从 %3</source>
        <translation>The skin &quot;%1&quot; was made for version %2 of the protractor.<byte value="xd"/>
<byte value="xd"/>
Remove this skin or get version %2 of the protractor from %3</translation>
    </message>
    <message>
        <source>皮肤有一个不可恢复的问题 &quot;%1&quot;.<byte value="xd"/>
<byte value="xd"/>
请删除此皮肤修复这个错误.</source>
        <translation>The skin &quot;%1&quot; has a problem it cannot recover from.<byte value="xd"/>
<byte value="xd"/>
Please remove this skin to mend this fault.</translation>
    </message>
</context>
<context>
    <name>SkinPackage</name>
    <message>
        <source>皮肤包的成员超过 %1 个。</source>
        <translation>The skin package has more than %1 members.</translation>
    </message>
    <message>
        <source>皮肤包解压后超过 %1 MiB。</source>
        <translation>The skin package unpacks to more than %1 MiB.</translation>
    </message>
    <message>
        <source>无法写入“%1”。%2</source>
        <translation>Cannot write &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>皮肤包中的皮肤描述文件“%1”无法读取。</source>
        <translation>The skin descriptor &quot;%1&quot; in the skin package cannot be read.</translation>
    </message>
    <message>
        <source>皮肤“%1”无法加载：图像“%2”不在皮肤包中、已损坏，或超过 %3 像素。</source>
        <translation>The skin &quot;%1&quot; cannot be loaded: the image &quot;%2&quot; is not in the skin package, is damaged, or has more than %3 pixels.</translation>
    </message>
    <message>
        <source>“%1”不是皮肤包。</source>
        <translation>&quot;%1&quot; is not a skin package.</translation>
    </message>
    <message>
        <source>无法创建皮肤文件夹“%1”。</source>
        <translation>Cannot create the skin folder &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>无法写入“%1/%2”：那里有一个同名的文件夹。</source>
        <translation>Cannot write &quot;%1/%2&quot;: a folder of that name is there.</translation>
    </message>
    <message>
        <source>无法创建皮肤文件夹“%1”。%2</source>
        <translation>Cannot create the skin folder &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>无法写入“%1”。</source>
        <translation>Cannot write &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>皮肤已安装，但无法写入“%1”。</source>
        <translation>The skin was installed, but &quot;%1&quot; cannot be written.</translation>
    </message>
    <message>
        <source>皮肤包“%1”的名称不能用作皮肤文件夹的名称。</source>
        <translation>The name of the skin package &quot;%1&quot; cannot be used as the name of a skin folder.</translation>
    </message>
    <message>
        <source>皮肤包成员“%1”%2</source>
        <translation>The skin package member &quot;%1&quot; %2</translation>
    </message>
    <message>
        <source>的名称含有控制字符。</source>
        <translation>has control characters in its name.</translation>
    </message>
    <message>
        <source>是绝对路径。</source>
        <translation>is an absolute path.</translation>
    </message>
    <message>
        <source>指向驱动器或数据流（“:”）。</source>
        <translation>names a drive or a data stream (&quot;:&quot;).</translation>
    </message>
    <message>
        <source>指向皮肤包文件夹之外（“..”）。</source>
        <translation>points outside the skin package&apos;s folder (&quot;..&quot;).</translation>
    </message>
    <message>
        <source>没有文件名。</source>
        <translation>has no file name.</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>无法安装皮肤包“%1”：
%2</source>
        <translation>Cannot install the skin package &quot;%1&quot;:
%2</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>Gyrolan帮助</source>
        <translation>Gyrolan Help</translation>
    </message>
    <message>
        <source>   快速入门   </source>
        <translation>   Quick Start   </translation>
    </message>
    <message>
        <source>   完整说明   </source>
        <translation>   Full Help   </translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;body&gt;&lt;h3&gt;找不到该网页&lt;/h3&gt;&lt;p&gt;%1&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;body&gt;&lt;h3&gt;Page not found&lt;/h3&gt;&lt;p&gt;%1&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>help/quickStart.html</source>
        <translation>help/en/quickStart.html</translation>
    </message>
    <message>
        <source>help/help.html</source>
        <translation>help/en/help.html</translation>
    </message>
</context>
<context>
    <name>TContextMenu</name>
    <message>
        <source>单位</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>皮肤</source>
        <translation>Skins</translation>
    </message>
    <message>
        <source>皮肤质量</source>
        <translation>Skin Quality</translation>
    </message>
    <message>
        <source>低</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>基础皮肤</source>
        <translation>Default Skin</translation>
    </message>
    <message>
        <source>关于此皮肤</source>
        <translation>About This Skin</translation>
    </message>
    <message>
        <source>获取更多皮肤</source>
        <translation>Get More Skins</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>总在最上面</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>细颜色条</source>
        <translation>Thin Colour Bars</translation>
    </message>
    <message>
        <source>显示工具提示</source>
        <translation>Show Tooltips</translation>
    </message>
    <message>
        <source>开机时运行</source>
        <translation>Run at Start-up</translation>
    </message>
    <message>
        <source>隐藏初始屏幕</source>
        <translation>Hide Splash Screen</translation>
    </message>
    <message>
        <source>透明度</source>
        <translation>Transparency</translation>
    </message>
    <message>
        <source>放大镜</source>
        <translation>Magnifier</translation>
    </message>
    <message>
        <source>在屏幕中心</source>
        <translation>Centre on Screen</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>访问网站</source>
        <translation>Visit Web Site</translation>
    </message>
    <message>
        <source>粘性角度</source>
        <translation>Sticky Angles</translation>
    </message>
    <message>
        <source>链角度</source>
        <translation>Link Angles</translation>
    </message>
    <message>
        <source>交换角度</source>
        <translation>Swap Angles</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>显示量角器</source>
        <translation>Show Protractor</translation>
    </message>
    <message>
        <source>校准单位</source>
        <translation>Calibrate Units</translation>
    </message>
    <message>
        <source>设置零角</source>
        <translation>Set Zero Angle</translation>
    </message>
    <message>
        <source>拟合角</source>
        <translation>Fit Corner</translation>
    </message>
</context>
<context>
    <name>TGyrolanPrecision</name>
    <message>
        <source>臂 %1 下没有直边</source>
        <translation>No straight edge beneath arm %1</translation>
    </message>
</context>
<context>
    <name>TKeyboardCommands</name>
    <message>
        <source>“%1”不是有效的数字</source>
        <translation>&quot;%1&quot; is not a valid number</translation>
    </message>
</context>
<context>
    <name>TLoupeController</name>
    <message>
        <source>在此桌面上只能通过桌面门户截取整个屏幕来读取屏幕，这对放大圈来说太慢：拖动时不显示放大圈。边缘对齐仍然可用。</source>
        <translation>On this desktop the screen can only be read by taking a whole screenshot through the desktop portal, which is too slow for the loupe: no loupe shows while you drag. Fitting an arm to an edge still works.</translation>
    </message>
</context>
<context>
    <name>TMouseInteraction</name>
    <message>
        <source>隐藏量角器到系统托盘 (H)</source>
        <translation>Hide the protractor in the system tray (H)</translation>
    </message>
    <message>
        <source>退出量角器 (Q)</source>
        <translation>Quit the protractor (Q)</translation>
    </message>
    <message>
        <source>更改第1颜色条 (C)</source>
        <translation>Change the first colour bar (C)</translation>
    </message>
    <message>
        <source>更改第2颜色条 (K)</source>
        <translation>Change the second colour bar (K)</translation>
    </message>
    <message>
        <source>显示菜单 (右键点击)</source>
        <translation>Show the menu (right click)</translation>
    </message>
    <message>
        <source>旋转到最近45 度 (F)</source>
        <translation>Turn to the next 45 degrees (F)</translation>
    </message>
    <message>
        <source>旋转到最后45 度 (L)</source>
        <translation>Turn to the previous 45 degrees (L)</translation>
    </message>
    <message>
        <source>顺时针旋转 (Shift + &gt;)</source>
        <translation>Turn clockwise (Shift + &gt;)</translation>
    </message>
    <message>
        <source>逆时针旋转 (Shift + &lt;)</source>
        <translation>Turn anticlockwise (Shift + &lt;)</translation>
    </message>
    <message>
        <source>向内移动</source>
        <translation>Move inwards</translation>
    </message>
    <message>
        <source>向外移动</source>
        <translation>Move outwards</translation>
    </message>
    <message>
        <source>缩短距离 (shift + 箭头键)</source>
        <translation>Shorten (Shift + arrow keys)</translation>
    </message>
    <message>
        <source>延长距离 (shift + 箭头键)</source>
        <translation>Lengthen (Shift + arrow keys)</translation>
    </message>
    <message>
        <source>旋转到最近45 度 (Alt + F)</source>
        <translation>Turn to the next 45 degrees (Alt + F)</translation>
    </message>
    <message>
        <source>旋转到最后45 度 (Alt + L)</source>
        <translation>Turn to the previous 45 degrees (Alt + L)</translation>
    </message>
    <message>
        <source>顺时针旋转 (Alt + &gt;)</source>
        <translation>Turn clockwise (Alt + &gt;)</translation>
    </message>
    <message>
        <source>逆时针旋转 (Alt + &lt;)</source>
        <translation>Turn anticlockwise (Alt + &lt;)</translation>
    </message>
    <message>
        <source>缩短距离 (shift + alt + 箭头键)</source>
        <translation>Shorten (Shift + Alt + arrow keys)</translation>
    </message>
    <message>
        <source>延长距离 (shift + alt + 箭头键)</source>
        <translation>Lengthen (Shift + Alt + arrow keys)</translation>
    </message>
    <message>
        <source>左移 (左箭头)</source>
        <translation>Move left (Left arrow)</translation>
    </message>
    <message>
        <source>上移 (上箭头)</source>
        <translation>Move up (Up arrow)</translation>
    </message>
    <message>
        <source>右移 (右箭头)</source>
        <translation>Move right (Right arrow)</translation>
    </message>
    <message>
        <source>下移 (下箭头)</source>
        <translation>Move down (Down arrow)</translation>
    </message>
    <message>
        <source>键入一个数字, 按回车键跳转到新角度<byte value="xd"/>
<byte value="xd"/>
键入+, -, *, 或 / 和一个数字计算<byte value="xd"/>
<byte value="xd"/>
Lorwen汉化版</source>
        <translation>Type a number and press Enter to jump to the new angle<byte value="xd"/>
<byte value="xd"/>
Type +, -, * or / and a number to calculate</translation>
    </message>
</context>
<context>
    <name>TProtractorCommands</name>
    <message>
        <source>此处无法读取屏幕</source>
        <translation>The screen cannot be read here</translation>
    </message>
    <message>
        <source>未能及时读取屏幕</source>
        <translation>The screen could not be read in time</translation>
    </message>
    <message>
        <source>中心附近没有角</source>
        <translation>No corner near the centre</translation>
    </message>
    <message>
        <source>臂下没有直边</source>
        <translation>No straight edge beneath the arm</translation>
    </message>
    <message>
        <source>正在等待桌面允许读取屏幕，请稍后再试</source>
        <translation>Waiting for the desktop to allow reading the screen; try again shortly</translation>
    </message>
</context>
<context>
    <name>TTrayBehaviour</name>
    <message>
        <source>Gyrolan仍在运行</source>
        <translation>Gyrolan is still running</translation>
    </message>
    <message>
        <source>点击此图标显示Gyrolan</source>
        <translation>Click this icon to show Gyrolan</translation>
    </message>
</context>
<context>
    <name>TWindowBehaviours</name>
    <message>
        <source>Kelvaro放大镜</source>
        <translation>Kelvaro Magnifier</translation>
    </message>
    <message>
        <source>未安装免费的Kelvaro放大镜. 你想下载它吗?</source>
        <translation>The free Kelvaro Magnifier is not installed. Do you want to download it?</translation>
    </message>
    <message>
        <source>无法打开“%1”：没有可用的浏览器或打开方式。</source>
        <translation>Cannot open &quot;%1&quot;: there is no browser or program to open it with.</translation>
    </message>
</context>
<context>
    <name>TfrmAboutThisSkin</name>
    <message>
        <source>关于此皮肤</source>
        <translation>About This Skin</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>名称:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>作者:</source>
        <translation>Author:</translation>
    </message>
    <message>
        <source>描述:</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>联系:</source>
        <translation>Contact:</translation>
    </message>
    <message>
        <source>网站:</source>
        <translation>Web site:</translation>
    </message>
    <message>
        <source>版本:</source>
        <translation>Version:</translation>
    </message>
</context>
<context>
    <name>TfrmCustomUnits</name>
    <message>
        <source>配置自定义单位</source>
        <translation>Configure Custom Units</translation>
    </message>
    <message>
        <source>校准单位</source>
        <translation>Calibrate Units</translation>
    </message>
    <message>
        <source>下面列表中包含您自定义的测量单位</source>
        <translation>The list below holds your own units of measurement</translation>
    </message>
    <message>
        <source>校准帮助</source>
        <translation>Calibration help</translation>
    </message>
    <message>
        <source>添加单位</source>
        <translation>Add Unit</translation>
    </message>
    <message>
        <source>添加新单位到列表</source>
        <translation>Add a new unit to the list</translation>
    </message>
    <message>
        <source>删除单位</source>
        <translation>Remove Unit</translation>
    </message>
    <message>
        <source>从列表中删除选择单位</source>
        <translation>Remove the selected unit from the list</translation>
    </message>
    <message>
        <source>单位名称</source>
        <translation>Unit Name</translation>
    </message>
    <message>
        <source>度</source>
        <translation>Degrees</translation>
    </message>
    <message>
        <source>长度单位</source>
        <translation>Length in Units</translation>
    </message>
    <message>
        <source>单位格式</source>
        <translation>Unit Format</translation>
    </message>
</context>
<context>
    <name>TfrmFractionUnits</name>
    <message>
        <source>定义单位格式</source>
        <translation>Define Unit Format</translation>
    </message>
    <message>
        <source>小数位数</source>
        <translation>Decimal Places</translation>
    </message>
    <message>
        <source>显示单位的小数位数</source>
        <translation>Decimal places shown for the unit</translation>
    </message>
    <message>
        <source>分数</source>
        <translation>Fractions</translation>
    </message>
    <message>
        <source>此分数的倍数作为显示角度:</source>
        <translation>Show the angle as a multiple of this fraction:</translation>
    </message>
    <message>
        <source>单位填充</source>
        <translation>Unit Padding</translation>
    </message>
    <message>
        <source>总是显示填充显示</source>
        <translation>Always show padded to</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>digits</translation>
    </message>
    <message>
        <source>负角度</source>
        <translation>Negative Angles</translation>
    </message>
    <message>
        <source>显示角度&gt;180°为负</source>
        <translation>Show angles &gt; 180° as negative</translation>
    </message>
</context>
<context>
    <name>TfrmSplash</name>
    <message>
        <source>版本 4.0</source>
        <translation>Version 4.0</translation>
    </message>
</context>
<context>
    <name>TfrmTransparency</name>
    <message>
        <source>更改透明度</source>
        <translation>Change Transparency</translation>
    </message>
    <message>
        <source>透明度:</source>
        <translation>Transparency:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WindowManagerCheck</name>
    <message>
        <source>此窗口管理器不能让量角器总在最上面：它可能被其他窗口遮住。</source>
        <translation>This window manager cannot keep the protractor on top: other windows may hide it.</translation>
    </message>
    <message>
        <source>此窗口管理器给量角器加了边框并移动了它，也不能让它总在最上面：量角器可能画错位置，并被其他窗口遮住；它旁边的点击和给它的按键也可能到不了该去的窗口。</source>
        <translation>This window manager put a frame around the protractor and moved it, and cannot keep it on top: the protractor may be drawn in the wrong place and be hidden by other windows, and clicks beside it and keys meant for it may not reach the right window.</translation>
    </message>
    <message>
        <source>此窗口管理器给量角器加了边框并移动了它：量角器可能画错位置；它旁边的点击和给它的按键也可能到不了该去的窗口。</source>
        <translation>This window manager put a frame around the protractor and moved it: the protractor may be drawn in the wrong place, and clicks beside it and keys meant for it may not reach the right window.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>没有可以显示的皮肤：所选皮肤和默认皮肤都无法加载。</source>
        <translation>No skin to show: neither the chosen skin nor the default skin can be loaded.</translation>
    </message>
</context>
</TS>
