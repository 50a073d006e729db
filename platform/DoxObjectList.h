#pragma once
// Lista que é dona dos seus objetos: liberar a lista, esvaziá-la ou apagar um
// item libera o objeto. Os itens não mudam de endereço enquanto estão na
// lista (cada um vive no seu próprio bloco), então referências obtidas com
// New ou Items continuam válidas quando outros itens são acrescentados.
#include <QString>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

template <class T>
class TDoxObjectList {
public:
    using Item = T;

    TDoxObjectList() = default;
    virtual ~TDoxObjectList() = default;
    TDoxObjectList(const TDoxObjectList&) = delete;
    TDoxObjectList& operator=(const TDoxObjectList&) = delete;

    int Count() const { return int(m_itens.size()); }
    bool Vazia() const { return m_itens.empty(); }

    // Cria um item (com os padrões do seu construtor), acrescenta e devolve.
    T& New()
    {
        m_itens.push_back(std::make_unique<T>());
        return *m_itens.back();
    }
    // Acrescenta um item já criado; a lista passa a ser a dona.
    T& Add(std::unique_ptr<T> item)
    {
        if (!item) throw std::invalid_argument("Item nulo acrescentado a uma lista");
        m_itens.push_back(std::move(item));
        return *m_itens.back();
    }

    // Item na posição (base 0); fora de 0 .. Count - 1 lança std::out_of_range.
    T& Items(int indice)
    {
        VerificarIndice(indice);
        return *m_itens[size_t(indice)];
    }
    const T& Items(int indice) const
    {
        VerificarIndice(indice);
        return *m_itens[size_t(indice)];
    }
    T& operator[](int indice) { return Items(indice); }
    const T& operator[](int indice) const { return Items(indice); }

    // Libera o item da posição e tira da lista.
    void Delete(int indice)
    {
        VerificarIndice(indice);
        m_itens.erase(m_itens.begin() + indice);
    }
    // Libera todos os itens.
    void Clear() { m_itens.clear(); }

    // Percurso com for (auto& item : lista).
    template <class It, class R>
    class Iterador {
    public:
        explicit Iterador(It i) : m_i(i) {}
        R& operator*() const { return **m_i; }
        R* operator->() const { return m_i->get(); }
        Iterador& operator++() { ++m_i; return *this; }
        bool operator!=(const Iterador& o) const { return m_i != o.m_i; }
        bool operator==(const Iterador& o) const { return m_i == o.m_i; }
    private:
        It m_i;
    };
    using iterator = Iterador<typename std::vector<std::unique_ptr<T>>::iterator, T>;
    using const_iterator = Iterador<typename std::vector<std::unique_ptr<T>>::const_iterator, const T>;
    iterator begin() { return iterator(m_itens.begin()); }
    iterator end() { return iterator(m_itens.end()); }
    const_iterator begin() const { return const_iterator(m_itens.cbegin()); }
    const_iterator end() const { return const_iterator(m_itens.cend()); }

private:
    void VerificarIndice(int indice) const
    {
        if (indice < 0 || indice >= Count())
            throw std::out_of_range(
                QStringLiteral("Índice da lista fora dos limites (%1)").arg(indice).toStdString());
    }

    std::vector<std::unique_ptr<T>> m_itens;
};
