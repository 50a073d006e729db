#pragma once
// As formas em que cada tipo de documento fiscal vem num arquivo: o invólucro
// processado (a raiz), o documento logo abaixo dele, o protocolo ao lado e o
// elemento assinado com o Id. Uma tabela só serve ao leitor de cada tipo, à
// lista que separa os documentos de um texto e à conferência da assinatura:
// os três leem o mesmo elemento.
#include <QString>

#include <vector>

enum class TTipoArquivoDFe { NFe, CTe, MDFe };

struct TFormaDFe {
    QString Involucro; // raiz do documento processado ("nfeProc", "procCTeOS"...)
    QString Documento; // o documento abaixo do invólucro ("NFe", "CTeOS"...)
    QString Protocolo; // o protocolo ao lado do documento ("protNFe"...)
    QString Inf;       // o elemento assinado, com o Id ("infNFe"...)
};

// O namespace dos documentos do tipo ("http://www.portalfiscal.inf.br/nfe"...).
QString NamespaceDFe(TTipoArquivoDFe tipo);

// Todas as formas do tipo, na ordem de preferência.
const std::vector<TFormaDFe>& FormasDFe(TTipoArquivoDFe tipo);

// A forma cujo invólucro (ou, com documentoSozinho, cujo documento) é o
// nome local dado; nullptr quando o nome não é de nenhuma.
const TFormaDFe* FormaDoInvolucro(TTipoArquivoDFe tipo, const QString& nome);
const TFormaDFe* FormaDoDocumento(TTipoArquivoDFe tipo, const QString& nome);

// A forma de que o elemento lido é o invólucro: pelo nome como escrito, ou,
// com prefixo, pelo nome local quando o prefixo é o do namespace do tipo (o
// mesmo elemento, escrito de outro jeito); nullptr quando não é de nenhuma.
class TDoxXmlNode;
const TFormaDFe* FormaDaRaiz(TTipoArquivoDFe tipo, const TDoxXmlNode* raiz);

// Um documento achado num texto: a forma e o trecho exato do texto que vai da
// abertura ao fechamento do elemento (o invólucro, ou o documento sozinho).
struct TTrechoDFe {
    const TFormaDFe* Forma = nullptr;
    bool Involucro = false;
    QString Texto;
};

// Os documentos do tipo que o texto traz, na ordem, pelos elementos que a
// leitura do XML acha (comentários, instruções e seções CDATA não contam):
// cada invólucro ou documento do primeiro nível do texto; um elemento desse
// nível que não é de nenhuma forma do tipo fica de fora inteiro, sem que se
// procure documento dentro dele. Um
// texto cortado (acaba com um elemento aberto) fica com os que se fecharam
// antes; um texto com DTD, ou que não é XML bem formado antes do fim, levanta
// EDoxXmlException com o motivo.
std::vector<TTrechoDFe> DocumentosDoTexto(const QString& texto, TTipoArquivoDFe tipo);
