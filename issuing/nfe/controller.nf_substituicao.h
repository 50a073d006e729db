#pragma once
// Resolução, em segundo plano, das NFC-e substituídas no caixa: a nota que
// ficou sem desfecho da SEFAZ no prazo do caixa (a venda saiu em outra, em
// contingência, com o número seguinte) é consultada; autorizada, é cancelada
// por substituição (evento 110112, com a chave da que a substituiu) assim que
// a substituta estiver autorizada; não recebida pela SEFAZ, o número dela é
// inutilizado. No fim, a venda tem um documento válido só, e a lista de NF
// mostra as duas notas e o que houve com cada uma.
//
// Sem diálogos e sem a janela: roda na thread de quem chama (o envio em
// segundo plano, a cada rodada), pela ponte fiscal registrada.

// O que uma rodada fez.
struct TResolucaoSubstituicoes {
    int Canceladas = 0;   // canceladas por substituição
    int Inutilizadas = 0; // números inutilizados
    int Resolvidas = 0;   // a SEFAZ já as tinha canceladas ou denegadas
    int Aguardando = 0;   // sem comunicação, ou a substituta ainda não autorizada
};

// Uma rodada sobre as substituídas que aguardam, da mais antiga para a mais
// nova; para na primeira que não alcança a SEFAZ.
TResolucaoSubstituicoes ResolveSubstituicoesNF();
