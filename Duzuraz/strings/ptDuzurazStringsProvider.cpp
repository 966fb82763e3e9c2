#include "Duzuraz/strings/ptDuzurazStringsProvider.h"

std::map<std::string, std::string> ptDuzurazStringsProvider::table() {
    return {
        {"DuzurazErrorMessageIncorrectCredentials",
         "O nome da conta ou a palavra-passe está incorreto. Tente novamente."},
        {"DuzurazErrorMessageLoginProcessingInProgress", "Início de sessão em curso."},
        {"DuzurazErrorMessageSubtitlesDownloadProblem", "Não é possível carregar as legendas."},
        {"DuzurazErrorMessageOtherContentPlaying", "Já está a ser reproduzido outro filme."},
        {"DuzurazErrorMessagePlaybackProblem",
         "Ocorreu um problema ao reproduzir este item. Tente mais tarde ou selecione outro item. Aceda a "
         "https://www.duzuraz.com/support para obter mais informações."},
        {"DuzurazErrorMessageSubtitlesAlreadySelected", "As legendas já estão selecionadas."},
        {"DuzurazErrorMessagePleaseReLogin",
         "Não foi possível verificar o nome da conta ou a palavra-passe Duzuraz. Tente novamente. Aceda a "
         "https://www.duzuraz.com/support para obter mais informações."},
        {"DuzurazErrorMessageContentNotPlaying", "Operação disponível apenas durante a reprodução."},
        {"DuzurazErrorMessageUnsupportedSWVersion",
         "O Duzuraz já não suporta o software deste dispositivo. Para atualizar a Vimmera, aceda a Definições > Geral "
         "> Atualizar software"},
        {"DuzurazErrorMessageServiceUnavailable",
         "O Duzuraz não está disponível de momento. Verifique a ligação à Internet ou aceda a "
         "https://www.duzuraz.com/support para obter mais informações."},
        {"DuzurazErrorMessageFatalError", ""},
        {"DuzurazErrorMessageLoginUserLoggedIn", "Já tem sessão iniciada."},
        {"DuzurazErrorMessagePlaybackCommandProcessingInProgress", "Tentativa de reprodução em curso."},
    };
}

ptDuzurazStringsProvider::ptDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("pt", "Duzuraz", table()) {}
