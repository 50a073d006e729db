#pragma once
// Pedido da distribuição de DF-e de interesse (distDFeInt): documentos depois
// de um último NSU, o documento de um NSU ou o documento de uma chave.
#include "fiscal/engine/DoxDFeConversao.h"

#include <QString>

class TDistDFeInt {
public:
    // nameSpace: o atributo inteiro (xmlns="..."); tagGrupoMsg: elemento que
    // envolve o pedido (vazio = nenhum); tagconsChDFe e tagchDFe: elementos da
    // consulta por chave ("consChNFe", "chNFe").
    TDistDFeInt(const QString& versao, const QString& nameSpace, const QString& tagGrupoMsg,
        const QString& tagconsChDFe, const QString& tagchDFe, bool gerarcUFAutor);

    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    int cUFAutor = 0;
    QString CNPJCPF;  // normalizado e guardado de volta por GerarXML
    QString ultNSU;
    QString NSU;
    QString chDFe;
    QString Versao;
    QString NameSpace;
    QString TagGrupoMsg;
    QString TagconsChDFe;
    QString TagchDFe;
    bool GerarcUFAutor = true;

    // A chave sai aparada e com os caracteres de marcação trocados pelas entidades.
    QString GerarXML();
};
