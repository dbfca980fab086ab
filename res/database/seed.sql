-- The user-interface texts of the three programs. Program 1 is the backup
-- program, 2 the manager, 3 the viewer. A text's number in a program is its
-- position among that program's rows in StrIndex order, counted from 0, so
-- every position up to the highest number in use has a row, used or not
-- (reserved positions hold the empty text). StrIndex steps by 10, leaving
-- room to insert a text later without renumbering.

-- viewer (Program 3)
INSERT INTO "StringData" ("Program", "StrIndex", "StrData") VALUES
    (3, 0, ''), -- 0: reserved position
    (3, 10, '환경 설정'), -- 1: settings dialog: caption
    (3, 20, '화면 테두리'), -- 2: settings dialog: frame around the frame-colour options
    (3, 30, '선택한 채널 테두리 표시'), -- 3: settings dialog: border of the selected channel
    (3, 40, '녹화 중인 채널 테두리 표시'), -- 4: settings dialog: border of recording channels
    (3, 50, '이벤트 채널 테두리 표시'), -- 5: settings dialog: border of channels with an event
    (3, 60, '저장 폴더'), -- 6: settings dialog: frame around the folders
    (3, 70, '스냅샷 폴더'), -- 7: settings dialog: snapshot folder label
    (3, 80, '녹화 폴더'), -- 8: settings dialog: recording folder label
    (3, 90, '서버별 하위 폴더에 녹화'), -- 9: settings dialog: record into a folder per server
    (3, 100, '녹화 파일 자동 삭제'), -- 10: settings dialog: frame around the deletion options
    (3, 110, '디스크 여유 공간이 부족하면 오래된 녹화 파일 삭제'), -- 11: settings dialog: delete old recordings
    (3, 120, 'GB 이하로 남으면 삭제'), -- 12: settings dialog: label after the gigabyte field
    (3, 130, '확인'), -- 13: OK button of several dialogs
    (3, 140, '취소'), -- 14: cancel or close button of several dialogs
    (3, 150, '이벤트 로그'), -- 15: event log dialog: caption
    (3, 160, '전체 삭제'), -- 16: event log dialog: clear-all button
    (3, 170, '번호'), -- 17: event log dialog: number column
    (3, 180, '시간'), -- 18: event log dialog: time column
    (3, 190, '구분'), -- 19: event log dialog: source column
    (3, 200, '내용'), -- 20: event log dialog: description column
    (3, 210, '잠금 해제'), -- 21: password dialog: caption when unlocking from the tray
    (3, 220, '프로그램 시작'), -- 22: password dialog: caption at start-up
    (3, 230, '비밀번호를 입력하십시오.'), -- 23: password dialog: label above the password field
    (3, 240, '이미지 출력'), -- 24: print dialog: caption
    (3, 250, '이미지'), -- 25: print dialog: picture frame
    (3, 260, '제목 줄 인쇄'), -- 26: print dialog: caption line check box
    (3, 270, '채널 정보 인쇄'), -- 27: print dialog: channel information check box
    (3, 280, '배율'), -- 28: print dialog: zoom frame
    (3, 290, '정렬'), -- 29: print dialog: alignment frame
    (3, 300, '왼쪽'), -- 30: print dialog: align left
    (3, 310, '가운데'), -- 31: print dialog: align centre
    (3, 320, '오른쪽'), -- 32: print dialog: align right
    (3, 330, '이미지 새로 고침'), -- 33: print dialog: take the picture again
    (3, 340, '텍스트'), -- 34: print dialog: free text frame
    (3, 350, '인쇄 글꼴'), -- 35: print dialog: print font frame
    (3, 360, '글꼴'), -- 36: print dialog: font label
    (3, 370, '크기'), -- 37: print dialog: size label
    (3, 380, '효과'), -- 38: print dialog: effects label
    (3, 390, '굵게'), -- 39: print dialog: bold
    (3, 400, '기울임꼴'), -- 40: print dialog: italic
    (3, 410, '밑줄'), -- 41: print dialog: underline
    (3, 420, '색'), -- 42: print dialog: colour label
    (3, 430, '인쇄'), -- 43: print dialog: print button
    (3, 440, '순환 보기'), -- 44: sequencing dialog: caption
    (3, 450, '대기 시간(초)'), -- 45: sequencing dialog: wait time label
    (3, 460, '페이지'), -- 46: sequencing dialog: page label
    (3, 470, '시작'), -- 47: sequencing dialog: start button
    (3, 480, '관리 프로그램 실행'), -- 48: main window tooltip: start the manager
    (3, 490, '백업 프로그램 실행'), -- 49: main window tooltip: start the backup program
    (3, 500, '녹화 검색'), -- 50: main window tooltip: open the search window
    (3, 510, '서버 연결 / 연결 끊기'), -- 51: main window tooltip: connect or disconnect the selected server
    (3, 520, '화면 잠금'), -- 52: main window tooltip: lock the viewer to the tray
    (3, 530, '환경 설정'), -- 53: main window tooltip: settings
    (3, 540, '이벤트 로그'), -- 54: main window tooltip: event log window
    (3, 550, '종료'), -- 55: main window tooltip: exit (also a menu item)
    (3, 560, '대화'), -- 56: main window tooltip: talk to the device
    (3, 570, '스피커'), -- 57: main window tooltip: listen to the device
    (3, 580, '디스크 정보'), -- 58: main window tooltip: disk information
    (3, 590, '이전 페이지'), -- 59: main window tooltip: previous page (also a menu item)
    (3, 600, '1 화면'), -- 60: main window tooltip: one tile
    (3, 610, '4 화면'), -- 61: main window tooltip: four tiles
    (3, 620, '9 화면'), -- 62: main window tooltip: nine tiles
    (3, 630, '16 화면'), -- 63: main window tooltip: sixteen tiles
    (3, 640, '다음 페이지'), -- 64: main window tooltip: next page (also a menu item)
    (3, 650, '전체 화면'), -- 65: main window tooltip: full screen (also a menu item)
    (3, 660, '순환 보기'), -- 66: main window tooltip: sequencing (also a menu item)
    (3, 670, '녹화'), -- 67: main window tooltip: record the tab or the channel
    (3, 680, '일시 정지'), -- 68: main window tooltip: pause the tab or the channel (also a menu item)
    (3, 690, '2배 크기'), -- 69: main window tooltip: double size (also a menu item)
    (3, 700, '스냅샷'), -- 70: main window tooltip: snapshot (also a menu item)
    (3, 710, '인쇄'), -- 71: main window tooltip: print (also a menu item)
    (3, 720, '채널 정보'), -- 72: main window tooltip: channel information (also a menu item)
    (3, 730, '상하 반전'), -- 73: main window tooltip: upside down (also a menu item)
    (3, 740, '녹화 중지'), -- 74: pane menu: record item while recording
    (3, 750, '녹화 시작'), -- 75: pane menu: record item while not recording
    (3, 760, '영상 받기 다시 시작'), -- 76: pane menu: line item while the video line is off
    (3, 770, '영상 받기 멈춤'), -- 77: pane menu: line item while the video line is on
    (3, 780, '모든 프레임 보기'), -- 78: pane menu: key-frame item while only key frames are shown
    (3, 790, '키 프레임만 보기'), -- 79: pane menu and channel panel: show key frames only
    (3, 800, '채널'), -- 80: pane menu: channel sub-menu
    (3, 810, '서버 화면'), -- 81: pane menu: session sub-menu
    (3, 820, '%s 연결 끊기'), -- 82: pane menu: close item of a live tab (one %s: the server name)
    (3, 830, '화면 분할'), -- 83: pane menu: layout sub-menu
    (3, 840, '장치 정보'), -- 84: channel information: heading of the device details
    (3, 850, '채널'), -- 85: channel information: heading with the channel number
    (3, 860, '그룹'), -- 86: channel information: group line
    (3, 870, '서버'), -- 87: channel information: server line
    (3, 880, '녹화 폴더'), -- 88: disk information: heading of the recording folder
    (3, 890, '디스크 사용량'), -- 89: disk information: heading after the drive
    (3, 900, '전체'), -- 90: disk information: total size
    (3, 910, '사용'), -- 91: disk information: used size
    (3, 920, '남은 공간'), -- 92: disk information: free size
    (3, 930, '팬/틸트'), -- 93: PTZ panel tooltip: pan/tilt mode
    (3, 940, '줌/포커스'), -- 94: PTZ panel tooltip: zoom/focus mode
    (3, 950, '줌 인'), -- 95: PTZ panel tooltip: zoom in
    (3, 960, '줌 아웃'), -- 96: PTZ panel tooltip: zoom out
    (3, 970, '포커스 +'), -- 97: PTZ panel tooltip: focus near
    (3, 980, '포커스 -'), -- 98: PTZ panel tooltip: focus far
    (3, 990, '속도 1'), -- 99: PTZ panel tooltip: speed 1
    (3, 1000, '속도 2'), -- 100: PTZ panel tooltip: speed 2
    (3, 1010, '속도 3'), -- 101: PTZ panel tooltip: speed 3
    (3, 1020, '속도 4'), -- 102: PTZ panel tooltip: speed 4
    (3, 1030, '속도 5'), -- 103: PTZ panel tooltip: speed 5
    (3, 1040, '속도 6'), -- 104: PTZ panel tooltip: speed 6
    (3, 1050, '위'), -- 105: PTZ panel tooltip: up
    (3, 1060, '아래'), -- 106: PTZ panel tooltip: down
    (3, 1070, '왼쪽'), -- 107: PTZ panel tooltip: left
    (3, 1080, '오른쪽'), -- 108: PTZ panel tooltip: right
    (3, 1090, '오른쪽 위'), -- 109: PTZ panel tooltip: up-right
    (3, 1100, '왼쪽 위'), -- 110: PTZ panel tooltip: up-left
    (3, 1110, '오른쪽 아래'), -- 111: PTZ panel tooltip: down-right
    (3, 1120, '왼쪽 아래'), -- 112: PTZ panel tooltip: down-left
    (3, 1130, '1배속'), -- 113: control bar tooltip: speed 1x
    (3, 1140, '2배속'), -- 114: control bar tooltip: speed 2x
    (3, 1150, '4배속'), -- 115: control bar tooltip: speed 4x
    (3, 1160, '8배속'), -- 116: control bar tooltip: speed 8x
    (3, 1170, '정지'), -- 117: control bar tooltip: stop
    (3, 1180, '한 프레임 뒤로'), -- 118: control bar tooltip: step back
    (3, 1190, '역방향 재생'), -- 119: control bar tooltip: play backwards
    (3, 1200, '정방향 재생'), -- 120: control bar tooltip: play forwards
    (3, 1210, '한 프레임 앞으로'), -- 121: control bar tooltip: step forward
    (3, 1220, '일시 정지'), -- 122: control bar tooltip: pause
    (3, 1230, '녹화 검색'), -- 123: search window: caption
    (3, 1240, ''), -- 124: reserved position
    (3, 1250, ''), -- 125: reserved position
    (3, 1260, ''), -- 126: reserved position
    (3, 1270, ''), -- 127: reserved position
    (3, 1280, ''), -- 128: reserved position
    (3, 1290, ''), -- 129: reserved position
    (3, 1300, '재생'), -- 130: search window: play button
    (3, 1310, '녹화 종류'), -- 131: record search: label above the kind list
    (3, 1320, '날짜'), -- 132: record search: label above the month picker
    (3, 1330, '일'), -- 133: record search: weekday label (Sunday first)
    (3, 1340, '월'), -- 134: record search: weekday label (Sunday first)
    (3, 1350, '화'), -- 135: record search: weekday label (Sunday first)
    (3, 1360, '수'), -- 136: record search: weekday label (Sunday first)
    (3, 1370, '목'), -- 137: record search: weekday label (Sunday first)
    (3, 1380, '금'), -- 138: record search: weekday label (Sunday first)
    (3, 1390, '토'), -- 139: record search: weekday label (Sunday first)
    (3, 1400, '시간'), -- 140: record search: label above the ten-minute slots
    (3, 1410, ''), -- 141: reserved position
    (3, 1420, ''), -- 142: reserved position
    (3, 1430, '채널'), -- 143: record search: label above the channel buttons
    (3, 1440, ''), -- 144: reserved position
    (3, 1450, ''), -- 145: reserved position
    (3, 1460, ''), -- 146: reserved position
    (3, 1470, ''), -- 147: reserved position
    (3, 1480, ''), -- 148: reserved position
    (3, 1490, ''), -- 149: reserved position
    (3, 1500, ''), -- 150: reserved position
    (3, 1510, '재생할 녹화 시간을 선택하십시오.'), -- 151: search window: Play with nothing chosen on the Server page
    (3, 1520, '재생할 파일을 선택하십시오.'), -- 152: search window: Play with no file ticked on the File page
    (3, 1530, '화면'), -- 153: file search: tile column
    (3, 1540, '파일 이름'), -- 154: file search: file name column
    (3, 1550, ''), -- 155: reserved position
    (3, 1560, ''), -- 156: reserved position
    (3, 1570, '파일은 16개까지 선택할 수 있습니다.'), -- 157: file search: a 17th file was ticked
    (3, 1580, '정지'), -- 158: control bar mode text: stopped
    (3, 1590, '한 프레임 뒤로'), -- 159: control bar mode text: step back
    (3, 1600, '역방향 재생 x%d'), -- 160: control bar mode text: playing backwards (one %d: the speed)
    (3, 1610, '정방향 재생 x%d'), -- 161: control bar mode text: playing forwards (one %d: the speed)
    (3, 1620, '한 프레임 앞으로'), -- 162: control bar mode text: step forward
    (3, 1630, '일시 정지'), -- 163: control bar mode text: paused
    (3, 1640, '%s 연결'), -- 164: connection notice title (one %s: the server name)
    (3, 1650, '비밀번호가 맞지 않습니다.'), -- 165: wrong password: login failure code 1 and the password dialog
    (3, 1660, '접속할 수 있는 사용자 수를 넘었습니다.'), -- 166: login failure code 2
    (3, 1670, '장치가 다른 작업으로 사용 중입니다.'), -- 167: login failure code 4
    (3, 1680, '이 장치의 버전은 지원하지 않습니다.'), -- 168: login failure code 8
    (3, 1690, '장치가 응답하지 않습니다.'), -- 169: login failure code 16
    (3, 1700, '연결 끊김'), -- 170: reconnect notice: appended to the server name in the title
    (3, 1710, '장치와의 연결이 끊어졌습니다.'), -- 171: reconnect notice: first line
    (3, 1720, '다시 연결하는 중입니다.'), -- 172: reconnect notice: second line
    (3, 1730, '이미 연결된 서버입니다.'), -- 173: connect: the server is already shown
    (3, 1740, '연결 중...'), -- 174: tab button text while connecting
    (3, 1750, '빈 서버 탭이 없습니다.'), -- 175: connect: all five tabs busy, first line
    (3, 1760, '다른 서버의 연결을 끊고 다시 시도하십시오.'), -- 176: connect: all five tabs busy, second line
    (3, 1770, '서버에 연결할 수 없습니다.'), -- 177: connect: the connection could not be started
    (3, 1780, '%s 연결 끊김'), -- 178: disconnect notice title of a live tab (one %s: the server name)
    (3, 1790, '서버와의 연결이 끊어졌습니다.'), -- 179: disconnect notice of a live tab
    (3, 1800, '%s 검색'), -- 180: disconnect notice title of a search tab (one %s: the server name)
    (3, 1810, '검색 연결이 끊어졌습니다.'), -- 181: disconnect notice of a search tab
    (3, 1820, '시스템'), -- 182: event log: source of the program start entry
    (3, 1830, '프로그램 시작'), -- 183: event log: program start entry
    (3, 1840, '로그인 성공'), -- 184: event log: successful login entry
    (3, 1850, 'Kestrin'), -- 185: notice title at start-up and exit
    (3, 1860, '화면 해상도가 1024 x 768 이상이어야 합니다.'), -- 186: start-up: screen too small
    (3, 1870, '관리 프로그램(Manzor)을 찾을 수 없습니다.'), -- 187: manager program not found
    (3, 1880, '녹화 검색'), -- 188: search notice title
    (3, 1890, '검색에 쓸 빈 서버 탭이 없습니다.'), -- 189: search: no free tab, first line
    (3, 1900, '서버 탭 하나를 닫고 다시 시도하십시오.'), -- 190: search: no free tab, second line
    (3, 1910, '프로그램을 종료하는 중입니다...'), -- 191: exit notice
    (3, 1920, '백업 프로그램(Bakmor)을 찾을 수 없습니다.'), -- 192: backup program not found
    (3, 1930, 'Kestrin (잠김) - 두 번 눌러 잠금 해제'), -- 193: tray icon tip while locked
    (3, 1940, '재생'), -- 194: status label: play state
    (3, 1950, '녹화 데이터의 끝까지 재생했습니다.'), -- 195: search end code 2
    (3, 1960, '장치가 검색을 멈췄습니다.'), -- 196: search end code 3
    (3, 1970, '선택한 시간에 녹화 데이터가 없습니다.'), -- 197: search end code 4
    (3, 1980, '다른 사용자가 장치를 사용하고 있습니다.'), -- 198: search end code 5
    (3, 1990, '장치 오류로 검색이 끝났습니다.'), -- 199: search end code 6
    (3, 2000, '녹화 재생'), -- 200: status label: mode text during playback
    (3, 2010, ''), -- 201: reserved position
    (3, 2020, 'PTZ 제어'), -- 202: channel panel tooltip: PTZ panel
    (3, 2030, '카메라 메뉴'), -- 203: channel panel tooltip: camera menu
    (3, 2040, '영상 옵션'); -- 204: settings dialog: frame around the picture option

-- manager (Program 2)
INSERT INTO "StringData" ("Program", "StrIndex", "StrData") VALUES
    (2, 0, ''), -- 0: reserved position
    (2, 10, '그룹'), -- 1: first line of the group buttons; caption of the group-name dialog
    (2, 20, '서버'), -- 2: first line of the server buttons; the word for server
    (2, 30, '추가'), -- 3: second line of the add buttons; OK of a new group's name dialog
    (2, 40, '수정'), -- 4: second line of the name and edit buttons; OK of a rename
    (2, 50, '삭제'), -- 5: second line of the delete buttons
    (2, 60, '설정'), -- 6: second line of the setup button
    (2, 70, '비밀번호'), -- 7: password button
    (2, 80, '뷰어 실행'), -- 8: start the viewer button
    (2, 90, '닫기'), -- 9: exit button
    (2, 100, '그룹'), -- 10: group label; name of the fallback group
    (2, 110, '이름'), -- 11: name label
    (2, 120, '구분'), -- 12: address-type label of the server dialog; kind label of the information page
    (2, 130, '모델'), -- 13: information page: model
    (2, 140, '접근 권한'), -- 14: information page: access right
    (2, 150, '주소 종류'), -- 15: information page: address type
    (2, 160, '주소'), -- 16: information page: address
    (2, 170, 'MAC 주소'), -- 17: information page: MAC address
    (2, 180, '포트'), -- 18: information page: port
    (2, 190, '비밀번호'), -- 19: login password label; start-up password label
    (2, 200, '릴레이(SWR)'), -- 20: relay label
    (2, 210, '메모'), -- 21: memo label
    (2, 220, '채널'), -- 22: channel label and channel box
    (2, 230, ''), -- 23: reserved position
    (2, 240, ''), -- 24: reserved position
    (2, 250, '닫기'), -- 25: close or cancel button of the dialogs
    (2, 260, 'Manzor 시작'), -- 26: start-up password dialog: caption
    (2, 270, '적용'), -- 27: apply button of the server dialogs; OK of the start-up password dialog
    (2, 280, '프로그램 비밀번호 변경'), -- 28: password dialog: caption
    (2, 290, '프로그램 비밀번호'), -- 29: password dialog: frame
    (2, 300, '현재 비밀번호'), -- 30: password dialog: old password label
    (2, 310, '확인'), -- 31: password dialog: check button
    (2, 320, '새 비밀번호'), -- 32: password dialog: new password label
    (2, 330, '새 비밀번호 확인'), -- 33: password dialog: confirmation label
    (2, 340, '저장'), -- 34: password dialog: store button
    (2, 350, ''), -- 35: reserved position
    (2, 360, '장치 찾기'), -- 36: find devices button
    (2, 370, ''), -- 37: reserved position
    (2, 380, ''), -- 38: reserved position
    (2, 390, '고정 주소'), -- 39: fixed address
    (2, 400, '유동 주소'), -- 40: dynamic address
    (2, 410, ''), -- 41: reserved position
    (2, 420, ''), -- 42: reserved position
    (2, 430, ''), -- 43: reserved position
    (2, 440, ''), -- 44: reserved position
    (2, 450, ''), -- 45: reserved position
    (2, 460, ''), -- 46: reserved position
    (2, 470, ''), -- 47: reserved position
    (2, 480, ''), -- 48: reserved position
    (2, 490, ''), -- 49: reserved position
    (2, 500, ''), -- 50: reserved position
    (2, 510, ''), -- 51: reserved position
    (2, 520, ''), -- 52: reserved position
    (2, 530, ''), -- 53: reserved position
    (2, 540, ''), -- 54: reserved position
    (2, 550, ''), -- 55: reserved position
    (2, 560, ''), -- 56: reserved position
    (2, 570, ''), -- 57: reserved position
    (2, 580, ''), -- 58: reserved position
    (2, 590, ''), -- 59: reserved position
    (2, 600, ''), -- 60: reserved position
    (2, 610, ''), -- 61: reserved position
    (2, 620, ''), -- 62: reserved position
    (2, 630, ''), -- 63: reserved position
    (2, 640, ''), -- 64: reserved position
    (2, 650, ''), -- 65: reserved position
    (2, 660, ''), -- 66: reserved position
    (2, 670, ''), -- 67: reserved position
    (2, 680, ''), -- 68: reserved position
    (2, 690, ''), -- 69: reserved position
    (2, 700, ''), -- 70: reserved position
    (2, 710, ''), -- 71: reserved position
    (2, 720, ''), -- 72: reserved position
    (2, 730, ''), -- 73: reserved position
    (2, 740, ''), -- 74: reserved position
    (2, 750, ''), -- 75: reserved position
    (2, 760, ''), -- 76: reserved position
    (2, 770, ''), -- 77: reserved position
    (2, 780, ''), -- 78: reserved position
    (2, 790, ''), -- 79: reserved position
    (2, 800, ''), -- 80: reserved position
    (2, 810, ''), -- 81: reserved position
    (2, 820, ''), -- 82: reserved position
    (2, 830, ''), -- 83: reserved position
    (2, 840, ''), -- 84: reserved position
    (2, 850, ''), -- 85: reserved position
    (2, 860, ''), -- 86: reserved position
    (2, 870, ''), -- 87: reserved position
    (2, 880, ''), -- 88: reserved position
    (2, 890, ''), -- 89: reserved position
    (2, 900, ''), -- 90: reserved position
    (2, 910, ''), -- 91: reserved position
    (2, 920, ''), -- 92: reserved position
    (2, 930, ''), -- 93: reserved position
    (2, 940, ''), -- 94: reserved position
    (2, 950, ''), -- 95: reserved position
    (2, 960, ''), -- 96: reserved position
    (2, 970, ''), -- 97: reserved position
    (2, 980, ''), -- 98: reserved position
    (2, 990, ''), -- 99: reserved position
    (2, 1000, ''), -- 100: reserved position
    (2, 1010, ''), -- 101: reserved position
    (2, 1020, ''), -- 102: reserved position
    (2, 1030, ''), -- 103: reserved position
    (2, 1040, ''), -- 104: reserved position
    (2, 1050, ''), -- 105: reserved position
    (2, 1060, ''), -- 106: reserved position
    (2, 1070, ''), -- 107: reserved position
    (2, 1080, ''), -- 108: reserved position
    (2, 1090, ''), -- 109: reserved position
    (2, 1100, ''), -- 110: reserved position
    (2, 1110, ''), -- 111: reserved position
    (2, 1120, ''), -- 112: reserved position
    (2, 1130, ''), -- 113: reserved position
    (2, 1140, ''), -- 114: reserved position
    (2, 1150, ''), -- 115: reserved position
    (2, 1160, ''), -- 116: reserved position
    (2, 1170, ''), -- 117: reserved position
    (2, 1180, 'DHCP'), -- 118: communication setup: Ethernet address mode label
    (2, 1190, 'IP 주소 설정'), -- 119: communication setup: Ethernet address label
    (2, 1200, 'xDSL 접속'), -- 120: communication setup: xDSL label
    (2, 1210, '계정 / 비밀번호'), -- 121: communication setup: xDSL account label
    (2, 1220, ''), -- 122: reserved position
    (2, 1230, ''), -- 123: reserved position
    (2, 1240, ''), -- 124: reserved position
    (2, 1250, ''), -- 125: reserved position
    (2, 1260, ''), -- 126: reserved position
    (2, 1270, ''), -- 127: reserved position
    (2, 1280, ''), -- 128: reserved position
    (2, 1290, ''), -- 129: reserved position
    (2, 1300, ''), -- 130: reserved position
    (2, 1310, ''), -- 131: reserved position
    (2, 1320, ''), -- 132: reserved position
    (2, 1330, ''), -- 133: reserved position
    (2, 1340, ''), -- 134: reserved position
    (2, 1350, ''), -- 135: reserved position
    (2, 1360, ''), -- 136: reserved position
    (2, 1370, ''), -- 137: reserved position
    (2, 1380, ''), -- 138: reserved position
    (2, 1390, ''), -- 139: reserved position
    (2, 1400, ''), -- 140: reserved position
    (2, 1410, ''), -- 141: reserved position
    (2, 1420, ''), -- 142: reserved position
    (2, 1430, ''), -- 143: reserved position
    (2, 1440, ''), -- 144: reserved position
    (2, 1450, ''), -- 145: reserved position
    (2, 1460, ''), -- 146: reserved position
    (2, 1470, ''), -- 147: reserved position
    (2, 1480, ''), -- 148: reserved position
    (2, 1490, ''), -- 149: reserved position
    (2, 1500, ''), -- 150: reserved position
    (2, 1510, ''), -- 151: reserved position
    (2, 1520, ''), -- 152: reserved position
    (2, 1530, ''), -- 153: reserved position
    (2, 1540, ''), -- 154: reserved position
    (2, 1550, ''), -- 155: reserved position
    (2, 1560, ''), -- 156: reserved position
    (2, 1570, ''), -- 157: reserved position
    (2, 1580, ''), -- 158: reserved position
    (2, 1590, ''), -- 159: reserved position
    (2, 1600, ''), -- 160: reserved position
    (2, 1610, ''), -- 161: reserved position
    (2, 1620, ''), -- 162: reserved position
    (2, 1630, ''), -- 163: reserved position
    (2, 1640, ''), -- 164: reserved position
    (2, 1650, ''), -- 165: reserved position
    (2, 1660, ''), -- 166: reserved position
    (2, 1670, ''), -- 167: reserved position
    (2, 1680, '그룹을 선택하십시오.'), -- 168: no group selected
    (2, 1690, '그룹과 그룹에 속한 모든 서버를 삭제하시겠습니까?'), -- 169: start of the group delete question
    (2, 1700, '서버를 삭제하시겠습니까?'), -- 170: start of the server delete question
    (2, 1710, '뷰어 프로그램(Kestrin)을 찾을 수 없습니다.'), -- 171: viewer program not found
    (2, 1720, '그룹을 선택하십시오.'), -- 172: server dialog: no group
    (2, 1730, '이름을 입력하십시오.'), -- 173: server dialog: no name
    (2, 1740, '이름에 \ / : * ? < > | " 문자는 쓸 수 없습니다.'), -- 174: server dialog: bad character in the name
    (2, 1750, '주소를 입력하십시오.'), -- 175: server dialog: no address
    (2, 1760, 'MAC 주소 형식이 맞지 않습니다. (예: 00:1A:2B:3C:4D:5E)'), -- 176: server dialog: bad MAC
    (2, 1770, '같은 이름의 서버가 이미 있습니다.'), -- 177: server dialog: name taken
    (2, 1780, '같은 MAC 주소의 서버가 이미 있습니다.'), -- 178: server dialog: MAC taken
    (2, 1790, '같은 주소와 포트의 서버가 이미 있습니다.'), -- 179: server dialog: address and port taken
    (2, 1800, '실제 장치'), -- 180: kind text of a real server
    (2, 1810, '확인 전'), -- 181: access right 0: not yet known
    (2, 1820, '관리자'), -- 182: access right 1 (also 3)
    (2, 1830, '사용자'), -- 183: access right 2
    (2, 1840, '사용 안 함'), -- 184: relay off
    (2, 1850, '릴레이 사용'), -- 185: relay on; relay check box
    (2, 1860, ''), -- 186: reserved position
    (2, 1870, ''), -- 187: reserved position
    (2, 1880, ''), -- 188: reserved position
    (2, 1890, ''), -- 189: reserved position
    (2, 1900, '연결을 시작할 수 없습니다.'), -- 190: the connection failed to start
    (2, 1910, '비밀번호가 맞지 않습니다.'), -- 191: login failure code 1; start-up password mismatch
    (2, 1920, '접속할 수 있는 사용자 수를 넘었습니다.'), -- 192: login failure code 2
    (2, 1930, '장치가 다른 작업으로 사용 중입니다.'), -- 193: login failure code 4
    (2, 1940, '이 장치의 버전은 지원하지 않습니다.'), -- 194: login failure code 8
    (2, 1950, '장치가 응답하지 않습니다.'), -- 195: login failure code 16; a discovery answer
    (2, 1960, '같은 이름의 그룹이 이미 있습니다.'), -- 196: group name taken
    (2, 1970, '비밀번호가 일치하지 않습니다.'), -- 197: password mismatch; a discovery answer
    (2, 1980, '비밀번호를 5자 이상 입력하십시오.'), -- 198: password missing or shorter than 5 characters
    (2, 1990, '비밀번호를 바꾸었습니다.'), -- 199: password changed
    (2, 2000, ''), -- 200: reserved position
    (2, 2010, '유동 주소 서버는 MAC 주소를 입력해야 합니다.'), -- 201: dynamic address without MAC
    (2, 2020, ''), -- 202: reserved position
    (2, 2030, ''), -- 203: reserved position
    (2, 2040, ''), -- 204: reserved position
    (2, 2050, ''), -- 205: reserved position
    (2, 2060, '설정 모드를 마치시겠습니까? 바꾼 설정을 장치에 저장하려면 [예]를 누르십시오.'), -- 206: question when leaving setup mode
    (2, 2070, ' - 삭제한 내용은 되돌릴 수 없습니다.'), -- 207: end of the delete questions
    (2, 2080, ''), -- 208: reserved position
    (2, 2090, '가상 서버에 채널을 하나 이상 지정하십시오.'), -- 209: virtual server without channels
    (2, 2100, '선택한 서버를 모두 삭제하시겠습니까?'), -- 210: question before deleting the ticked servers
    (2, 2110, '가상'), -- 211: the word for virtual
    (2, 2120, '비밀번호를 저장하지 못했습니다.'); -- 212: the program password could not be stored

-- backup program (Program 1)
INSERT INTO "StringData" ("Program", "StrIndex", "StrData") VALUES
    (1, 0, ''), -- 0: reserved position
    (1, 10, '녹화 범위'), -- 1: heading: recorded range
    (1, 20, '채널'), -- 2: heading: channel
    (1, 30, '백업 시간'), -- 3: heading: time
    (1, 40, '저장 폴더'), -- 4: heading: folder
    (1, 50, '상태'), -- 5: heading: status; also the message for a range outside the recorded range
    (1, 60, '정보 가져오기'), -- 6: Get info button
    (1, 70, '정지'), -- 7: stop button; status after a backup ended
    (1, 80, '일시 정지'), -- 8: pause button
    (1, 90, '시작'), -- 9: start button; status after the DVR accepted a backup
    (1, 100, '숨기기'), -- 10: hide to the tray button
    (1, 110, '닫기'), -- 11: close the program button
    (1, 120, '서버 이름'), -- 12: list column: server
    (1, 130, '접근 권한'), -- 13: list column: right
    (1, 140, '시작 시간과 끝 시간이 같습니다.'), -- 14: message: begin equals end
    (1, 150, ''), -- 15: reserved position
    (1, 160, '비밀번호가 맞지 않습니다.'), -- 16: login failure code 1
    (1, 170, '접속할 수 있는 사용자 수를 넘었습니다.'), -- 17: login failure code 2
    (1, 180, '장치가 다른 작업으로 사용 중입니다.'), -- 18: login failure code 4
    (1, 190, '이 장치의 버전은 지원하지 않습니다.'), -- 19: login failure code 8
    (1, 200, '장치가 응답하지 않습니다.'), -- 20: login failure code 16
    (1, 210, '장치가 백업 요청을 거부했습니다.'), -- 21: message: the DVR refused the backup
    (1, 220, '녹화 범위를 받았습니다. 백업을 시작할 수 있습니다.'), -- 22: status: ready to start
    (1, 230, '백업 중입니다.'), -- 23: status: the shown server's backup is running
    (1, 240, '연결되어 있지 않습니다. [정보 가져오기]를 누르십시오.'), -- 24: status: the shown server has no session
    (1, 250, '녹화 데이터의 끝까지 백업했습니다.'), -- 25: backup end code 2
    (1, 260, '장치가 백업을 멈췄습니다.'), -- 26: backup end code 3
    (1, 270, '선택한 시간에 녹화 데이터가 없습니다.'), -- 27: backup end code 4
    (1, 280, '다른 사용자가 장치를 사용하고 있습니다.'), -- 28: backup end code 5
    (1, 290, '장치 오류로 백업이 끝났습니다.'), -- 29: backup end code 6
    (1, 300, '확인 전'); -- 30: right column of a server whose right is neither 1 nor 2
