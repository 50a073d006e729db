#pragma once
// Leitura de um XML que já está na forma em que a libxml2 o grava (a forma
// que o escritor dos documentos produz): sem recuo, aspas duplas, nenhum
// prefixo, tags vazias por extenso, só &amp; &lt; &gt; no texto. Nessa forma o
// texto do elemento assinado já é a sua forma canônica (C14N) a menos da tag
// de abertura, e a assinatura pode ser posta direto no texto, sem montar a
// árvore, canonizar e gravar de novo.
//
// Qualquer coisa fora dessa forma (comentário, DTD, instrução, prefixo,
// entidade, atributo fora de ordem no elemento assinado, caractere de
// controle, texto malformado...) faz Analisar devolver false: quem chama
// segue pelo caminho da árvore, que dá o mesmo resultado ou o erro de sempre.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// Um filho da raiz no último texto que o escritor de documentos gravou
// (posições no texto, a raiz começando em 0).
struct TFilhoGravado {
    int64_t ini = 0;        // '<' da abertura
    int64_t fim = 0;        // depois do '>' do fechamento
    bool elemento = false;  // elemento (não texto nem CDATA)
    // Dentro dele (abaixo da abertura) nada fica fora da forma canônica:
    // nenhuma declaração de namespace, atributos em ordem, nenhum CDATA.
    bool limpo = false;
};

// O último texto gravado direto por esta thread (TDoxXmlDocument::SaveToXml),
// sem a quebra de linha final, quando a gravação o deixou na forma que
// Analisar aceita em toda parte (nomes simples, só &amp; &lt; &gt;, nada de
// tag abreviada, namespaces sem prefixo e simples), com os filhos da raiz em
// filhos; vazio nos outros casos. Vale até a próxima gravação da thread.
QByteArrayView UltimoTextoGravado(const std::vector<TFilhoGravado>*& filhos);
// A memória de "texto" deixa de ser guardada por esta thread para a próxima
// gravação quando só "texto" e o espaço da gravação a têm (texto fica só com
// ela, e o último texto gravado deixa de valer para UltimoTextoGravado).
// true: texto é o único dono da memória.
bool SoltarTextoGravado(const QByteArray& texto);

class TXmlTextoGravado {
public:
    // Confere o texto inteiro e acha: o primeiro elemento de nome local
    // "assinado"; a assinatura antiga (a última Signature do XML-DSig irmã
    // posterior dele, ou o último filho da raiz se for uma Signature); o
    // primeiro elemento de nome "destino" (vazio = a raiz), que recebe a
    // assinatura nova como último filho. O texto precisa viver mais que o
    // objeto.
    bool Analisar(const QByteArray& xml, QByteArrayView assinado, QByteArrayView destino);
    // O mesmo resultado de Analisar sem ler o texto de novo, quando ele é,
    // byte a byte, o último que o escritor gravou nesta thread (com uma
    // declaração na forma simples antes, ou sem) e o assinado é o primeiro
    // filho da raiz; false nos outros casos (quem chama segue com Analisar).
    bool DoEscritor(const QByteArray& xml, QByteArrayView assinado, QByteArrayView destino);
    // Namespace que a leitura aceita: com esquema e só com caracteres que não
    // pedem conferência de URI.
    static bool UriSimples(QByteArrayView v);
    // Nome que a leitura aceita: ASCII, sem prefixo.
    static bool NomeSimples(QByteArrayView v);

    // Forma canônica (C14N sem comentários; a inclusiva e a exclusiva
    // coincidem sem prefixos) do elemento assinado no seu contexto.
    QByteArray Canonico() const;
    // A mesma forma canônica em dois pedaços, sem copiar o texto: a tag de
    // abertura refeita e o resto do elemento como está no texto (que precisa
    // viver enquanto o pedaço for usado).
    QByteArray AberturaCanonica() const;
    QByteArrayView CorpoCanonico() const;
    // O texto sem a assinatura antiga e com "assinatura" no fim do destino.
    QByteArray Montar(QByteArrayView assinatura) const;
    // O mesmo texto montado na memória de "memoria" (que começa com o texto
    // analisado e é só de quem chama), sem outra cópia do documento quando
    // não há assinatura antiga; senão como Montar.
    QByteArray MontarNaMemoria(QByteArray& memoria, QByteArrayView assinatura) const;

private:
    const QByteArray* m_xml = nullptr;
    qsizetype m_infIni = -1;     // '<' da abertura do elemento assinado
    qsizetype m_infCorpo = -1;   // depois do '>' da abertura
    qsizetype m_infFim = -1;     // depois do '>' do fechamento
    QByteArrayView m_infNome;
    QByteArrayView m_infNs;      // namespace padrão em vigor no elemento
    std::vector<std::pair<QByteArrayView, QByteArrayView>> m_infAtributos; // em ordem
    qsizetype m_sigIni = -1;     // assinatura antiga a tirar (ou -1)
    qsizetype m_sigFim = -1;
    qsizetype m_insercao = -1;   // '<' do fechamento do destino
};
