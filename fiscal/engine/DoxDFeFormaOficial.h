#pragma once
// A forma de um arquivo de fora antes de qualquer leitura: o texto inteiro
// segue o schema oficial do tipo, do invólucro e da versão do leiaute que ele
// diz, com os schemas da pasta das configurações, a mesma da emissão (nada
// vem da rede). Só depois disso a importação lê algum dado.
#include "fiscal/engine/DoxDFeFormas.h"

#include <QString>

#include <memory>

struct _xmlDoc;

// A árvore da libxml2 de um arquivo de fora, liberada com o dono.
struct TLiberaArvoreDeFora {
    void operator()(_xmlDoc* d) const;
};
using TArvoreDeFora = std::unique_ptr<_xmlDoc, TLiberaArvoreDeFora>;

// O texto lido uma vez numa árvore da libxml2 (sem DTD, sem rede, com o
// limite de tamanho do leitor); nullptr com o motivo (frase sem ponto final,
// nunca vazia) quando não se lê como um documento XML só.
TArvoreDeFora LeArquivoDeFora(const QString& texto, QString& motivo);

// O texto do elemento raiz da árvore lida do texto: o do arquivo como veio
// (sem a declaração XML) quando a raiz é tudo o que ele traz; com
// comentários ou instruções ao lado dela, a raiz gravada da árvore, sem eles.
QString TextoDaRaiz(_xmlDoc* doc, const QString& texto);

// Vazio quando a árvore já lida (LeArquivoDeFora) é, inteira e conforme o
// schema oficial, uma das formas em que um documento do tipo chega num
// arquivo: o documento processado ("nfeProc", "cteProc", "cteOSProc",
// "mdfeProc"...), o documento assinado sozinho ("NFe", "CTe"...) ou o evento
// processado ("procEventoNFe"...). Senão, o motivo em português (nunca vazio),
// que diz o que foi achado: a raiz que não é de nenhuma forma do tipo, o
// namespace dela, a versão do leiaute sem schema no programa, ou o elemento
// que o schema não permite.
// pastaSchemas é a pasta de schemas das configurações, a mesma da emissão
// (a raiz "Schemas", a pasta de um tipo ou o pacote de uma versão; vazia, a
// "Schemas" do programa).
QString ConfereFormaOficialDaArvore(_xmlDoc* doc, TTipoArquivoDFe tipo, const QString& pastaSchemas);
